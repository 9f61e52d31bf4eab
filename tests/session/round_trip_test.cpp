// A saved session opens as it was: every setting of the graphics library, the font, the random
// state and every global of the program, each compared by its name; every member of the
// program's core is in the globals table the round trip carries; and a file saved by an earlier
// Quorlith still opens with the values it was saved with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/globals_table.h"
#include "globals/globals.h"
#include "palette/palette.h"
#include "app/globals_snapshot.h"
#include "platform/machine/machine.h"
#include "platform/session/session_file.h"
#include "platform/session/snapshot.h"
#include "session_fixture.h"

namespace platform {
namespace {

using Values = std::map<std::string, std::vector<int64_t>>;

// Fonts enough for a font index other than "none"; a snapshot needs none of their glyphs, only
// their names and sizes, by which a saved file finds its face again.
constexpr size_t k_faces = 3;

void register_faces(Machine& m) {
  m.fonts.faces.resize(k_faces);
  for (size_t i = 0; i < k_faces; ++i) {
    m.fonts.faces[i].facename = "Face " + std::to_string(i);
    m.fonts.faces[i].pixheight = static_cast<int16_t>(10 + i);
  }
}

// Every member of the library's state, the font settings and the random state, by name. The
// structs are bound whole, so a member added to one of them does not build here until it is
// named below, and then fails the round trip by its name until snapshots carry it.
Values settings_of(const Machine& m) {
  // Not carried: snapshots are taken and put back in graphics mode only, the generations tell
  // the backends to present, and the faces are the ones this machine registered.
  const auto& [graphics_mode, fb, palette, frame_generation, palette_generation, drawing] = m.graphics;
  const auto& [color, origin, position, linestyle, fill_solid, fillmask, text_position, text_color] = drawing;
  const auto& [faces, font] = m.fonts;
  const auto& [current, scaled_height, scaled_width, text_vector] = font;
  const auto& [seed] = m.random;
  return {
      {"screen", {fb.pixels.begin(), fb.pixels.end()}},
      {"palette", {palette.begin(), palette.end()}},
      {"color", {color}},
      {"origin", {origin.xcoord, origin.ycoord}},
      {"position", {position.xcoord, position.ycoord}},
      {"linestyle", {linestyle}},
      {"fill_solid", {fill_solid}},
      {"fillmask", {fillmask.begin(), fillmask.end()}},
      {"text_position", {text_position.row, text_position.col}},
      {"text_color", {text_color}},
      {"font", {current}},
      {"font scaled_height", {scaled_height}},
      {"font scaled_width", {scaled_width}},
      {"text_vector", {text_vector.xcoord, text_vector.ycoord}},
      {"random seed", {seed}},
  };
}

// Values none of which a fresh machine has, each one a library could hold.
void set_every_setting(Machine& m) {
  auto& [graphics_mode, fb, palette, frame_generation, palette_generation, drawing] = m.graphics;
  auto& [color, origin, position, linestyle, fill_solid, fillmask, text_position, text_color] = drawing;
  auto& [faces, font] = m.fonts;
  auto& [current, scaled_height, scaled_width, text_vector] = font;
  auto& [seed] = m.random;
  fb.row(0)[0] = 3;
  fb.row(479)[639] = 14;
  palette[5] = 0x102030;
  color = 9;
  origin = {-7, 300};
  position = {12, -40};
  linestyle = 65529;
  fill_solid = false;
  fillmask = {1, 2, 4, 8, 16, 32, 64, 128};
  text_position = {31, 80};
  text_color = 4;
  current = 2;
  scaled_height = 30;
  scaled_width = -24;
  text_vector = {0, -1};
  seed = 0xDEADBEEF;
}

// A global the snapshots carry whose range leaves it more than one value.
bool can_change(const app::Global& g) { return g.carried != app::Carried::report && g.lo < g.hi; }

Values globals_now() {
  Values out;
  for (const app::Global& g : app::globals_table()) {
    if (g.carried == app::Carried::report) continue;
    std::vector<int64_t>& v = out["global " + std::string(g.name)];
    for (size_t i = 0; i < g.count; ++i) v.push_back(app::value_of(g, i));
  }
  return out;
}

void put_globals(const Values& values) {
  for (const app::Global& g : app::globals_table()) {
    const auto it = values.find("global " + std::string(g.name));
    if (it == values.end()) continue;
    for (size_t i = 0; i < g.count; ++i) app::set_value(g, i, it->second[i]);
  }
}

// Gives each value of each global another one in its range, one that differs from item to item
// of a list where the range allows; a text stays a text (its last character 0).
void change_every_global() {
  for (const app::Global& g : app::globals_table()) {
    if (!can_change(g)) continue;
    const size_t changed = g.text ? g.count - 1 : g.count;
    for (size_t i = 0; i < changed; ++i) {
      const int64_t old = app::value_of(g, i);
      const int64_t span = g.hi - g.lo + 1;
      int64_t v = g.text ? 'a' + static_cast<int64_t>(i % 26) : g.lo + static_cast<int64_t>(i * 7 + 3) % span;
      for (int64_t tries = 0; tries < span && (v == old || (g.valid != nullptr && !g.valid(v))); ++tries) {
        v = v == g.hi ? g.lo : v + 1;
      }
      app::set_value(g, i, v);
    }
  }
}

class SessionRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { start_globals = globals_now(); }
  // The globals are the process's own: put back, so test order never matters.
  void TearDown() override { put_globals(start_globals); }

  // A machine running the program's snapshot hooks, with fonts registered.
  static std::unique_ptr<Machine> program_machine() {
    auto m = std::make_unique<Machine>();
    register_faces(*m);
    MachineBinding bound(*m);
    app::register_globals_snapshot();
    return m;
  }

  Values start_globals;
};

TEST_F(SessionRoundTrip, a_saved_session_opens_with_every_setting_and_every_global_as_saved) {
  auto saving = program_machine();
  Values start = settings_of(*saving);
  start.merge(globals_now());
  set_every_setting(*saving);
  change_every_global();
  Values saved = settings_of(*saving);
  saved.merge(globals_now());
  const Values fixed = [] {
    Values v;
    for (const app::Global& g : app::globals_table()) {
      if (!can_change(g)) v["global " + std::string(g.name)];
    }
    return v;
  }();
  for (const auto& [name, values] : saved) {
    // Else the round trip below could not tell it was lost.
    if (!fixed.contains(name)) {
      EXPECT_NE(values, start.at(name)) << name << " still has its start-up value";
    }
  }

  std::vector<uint8_t> png;
  std::string error;
  {
    MachineBinding bound(*saving);
    const auto& a = saving->program_snapshot.drawing_area;
    ASSERT_TRUE(encode_session_png(take_snapshot(*saving), a.left + 1, a.top + 1, a.right - 1, a.bottom - 1, png,
                                   error))
        << error;
  }
  put_globals(start);

  auto opening = program_machine();
  MachineBinding bound(*opening);
  OpenedFile opened;
  ASSERT_TRUE(decode_session_png(png, opened, error)) << error;
  ASSERT_TRUE(opened.session);
  EXPECT_EQ(fit_font(*opening, *opened.session), "");
  ASSERT_TRUE(check_snapshot(*opening, *opened.session, error)) << error;
  apply_snapshot(*opening, *opened.session);
  Values now = settings_of(*opening);
  now.merge(globals_now());
  for (const auto& [name, values] : saved) {
    EXPECT_EQ(now.at(name), values) << name << " opened other than it was saved";
  }
}

// The place of each member of the program's core and palette state, by the table's name for it.
// The structs are bound whole, so a member added to one does not build here until it is named.
std::map<std::string, const void*> program_members() {
  auto& [XSCREEN, YSCREEN, MX, MY, size, font1, ipick, fill_on, fillmask_table, bshape, bsize, clearscreen, soundon,
         mirror_on, scroll_flag, oldcolor, border, mtype, saved_linestyle, draw_color, color_used, video_config,
         font_info] = globals::core;
  auto& [numxpixels, numypixels, numtextcols, numtextrows, numcolors, bitsperpixel, numvideopages, mode, adapter,
         monitor, memory] = video_config;
  auto& [type, ascent, pixwidth, pixheight, avgwidth, filename, facename] = font_info;
  auto& [c_array, r, g, b] = palette::state;
  return {
      {"XSCREEN", &XSCREEN},
      {"YSCREEN", &YSCREEN},
      {"MX", &MX},
      {"MY", &MY},
      {"size", &size},
      {"font1", &font1},
      {"ipick", &ipick},
      {"fill_on", &fill_on},
      {"fillmask_table", fillmask_table.data()},
      {"bshape", &bshape},
      {"bsize", &bsize},
      {"clearscreen", &clearscreen},
      {"soundon", &soundon},
      {"mirror_on", &mirror_on},
      {"scroll_flag", &scroll_flag},
      {"oldcolor", &oldcolor},
      {"border", &border},
      {"mtype", &mtype},
      {"saved_linestyle", &saved_linestyle},
      {"draw_color", &draw_color},
      {"color_used", color_used.data()},
      {"video_config.numxpixels", &numxpixels},
      {"video_config.numypixels", &numypixels},
      {"video_config.numtextcols", &numtextcols},
      {"video_config.numtextrows", &numtextrows},
      {"video_config.numcolors", &numcolors},
      {"video_config.bitsperpixel", &bitsperpixel},
      {"video_config.numvideopages", &numvideopages},
      {"video_config.mode", &mode},
      {"video_config.adapter", &adapter},
      {"video_config.monitor", &monitor},
      {"video_config.memory", &memory},
      {"font_info.type", &type},
      {"font_info.ascent", &ascent},
      {"font_info.pixwidth", &pixwidth},
      {"font_info.pixheight", &pixheight},
      {"font_info.avgwidth", &avgwidth},
      {"font_info.filename", filename},
      {"font_info.facename", facename},
      {"c_array", c_array.data()},
      {"r", &r},
      {"g", &g},
      {"b", &b},
  };
}

// The round trip carries what the table lists: a member of the core missing from it would be
// lost by every save without a test noticing.
TEST(GlobalsTable, every_member_of_the_core_and_the_palette_state_is_in_the_table_under_its_name) {
  std::map<std::string, const void*> listed;
  for (const app::Global& g : app::globals_table()) listed[g.name] = g.data;
  for (const auto& [name, place] : program_members()) {
    ASSERT_TRUE(listed.contains(name)) << name << " is not in the globals table";
    EXPECT_EQ(listed.at(name), place) << name << " names another place";
  }
}

// A session payload written by the first version of the format, kept as it was saved.
std::vector<uint8_t> first_version_payload() {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(read_file(QUORLITH_SESSION_TEST_DIR "/saved_v1_payload.bin", bytes, error)) << error;
  return bytes;
}

// What the machine that saved it had: the settings above and one more pixel.
std::unique_ptr<Machine> first_version_machine() {
  auto m = std::make_unique<Machine>();
  register_faces(*m);
  set_every_setting(*m);
  m->graphics.fb.row(100)[200] = 9;
  return m;
}

TEST(SessionFormat, a_payload_of_the_first_version_reads_with_the_values_it_was_saved_with) {
  const std::vector<uint8_t> payload = first_version_payload();
  Snapshot s;
  std::string error;
  ASSERT_TRUE(decode_snapshot(payload, s, error)) << error;
  auto opened = std::make_unique<Machine>();
  register_faces(*opened);
  session_test::install(*opened);
  EXPECT_EQ(fit_font(*opened, s), "") << "its font's index is among the faces here";
  ASSERT_TRUE(check_snapshot(*opened, s, error)) << error;
  apply_snapshot(*opened, s);
  const Values want = settings_of(*first_version_machine());
  const Values got = settings_of(*opened);
  for (const auto& [name, values] : want) EXPECT_EQ(got.at(name), values) << name;
  EXPECT_EQ(session_test::program.drawing_global, 5);
  EXPECT_EQ(session_test::program.setting, 77);

  // Saved again it is of the current version, its font named by face, and opens the same.
  const std::vector<uint8_t> again = encode_snapshot(take_snapshot(*opened));
  ASSERT_GE(again.size(), 16u);
  EXPECT_EQ(again[4] | again[5] << 8, k_snapshot_version);
  Snapshot reread;
  ASSERT_TRUE(decode_snapshot(again, reread, error)) << error;
  ASSERT_TRUE(reread.face);
  EXPECT_EQ(reread.face->facename, opened->fonts.faces[2].facename);
  auto elsewhere = std::make_unique<Machine>();
  register_faces(*elsewhere);
  std::reverse(elsewhere->fonts.faces.begin(), elsewhere->fonts.faces.end());
  session_test::install(*elsewhere);
  EXPECT_EQ(fit_font(*elsewhere, reread), "");
  apply_snapshot(*elsewhere, reread);
  EXPECT_EQ(elsewhere->fonts.settings.current, 0) << "the same face, registered in another place";
}

// A file saved under one font set opens under another: the same face and size found wherever it
// is registered; a face not here gives way to the first registered one, and the open says so.
TEST(SessionFormat, a_saved_font_is_found_by_its_face_and_size_else_the_first_face_stands_in) {
  auto saving = std::make_unique<Machine>();
  register_faces(*saving);
  saving->fonts.settings.current = 1;
  const std::vector<uint8_t> payload = encode_snapshot(take_snapshot(*saving));
  struct Case {
    const char* what;
    std::vector<std::string> here;  // the faces registered where it opens
    int current;
    std::string note;
  };
  const Case cases[] = {
      {"the same faces", {"Face 0", "Face 1", "Face 2"}, 1, ""},
      {"in another order", {"Face 2", "Face 1"}, 1, ""},
      {"the face missing", {"Face 2", "Face 0"}, 0,
       "its font \"Face 1\" 11 pixels high is not among the fonts here: the text goes on in \"Face 2\" 12 pixels high"},
      {"no fonts at all", {}, -1,
       "its font \"Face 1\" 11 pixels high is not among the fonts here: the text goes on with no font"},
  };
  for (const Case& c : cases) {
    auto opening = std::make_unique<Machine>();
    for (const std::string& name : c.here) {
      FontFace f;
      f.facename = name;
      f.pixheight = static_cast<int16_t>(10 + (name.back() - '0'));
      opening->fonts.faces.push_back(f);
    }
    Snapshot s;
    std::string error;
    ASSERT_TRUE(decode_snapshot(payload, s, error)) << error;
    EXPECT_EQ(fit_font(*opening, s), c.note) << c.what;
    EXPECT_EQ(s.font.current, c.current) << c.what;
  }
}

}  // namespace
}  // namespace platform
