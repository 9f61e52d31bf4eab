// Keeping the drawing: Ctrl+S saves a picture that resumes the session, --open opens it or any
// PNG, Ctrl+Z and Ctrl+Y undo and redo; none of it reaches the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A held press from one point to another: one drawing step.
std::string drag(int x1, int y1, int x2, int y2) {
  return "move " + at(x1, y1) + "\npress left\nwait 2t\nmove " + at(x2, y2) +
         "\nwait 2t\nrelease left\nwait idle\n";
}

std::string key(const char* name) { return std::string("key ") + name + "\nwait idle\n"; }

// The files a run saved into its "saves" folder.
std::vector<fs::path> saved_files(const RunResult& r) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(r.file("saves"), ec)) files.push_back(e.path());
  return files;
}

void expect_same_screen(const RunResult& a, const RunResult& b, const char* what) {
  ASSERT_TRUE(a.screenshot && b.screenshot) << what;
  int differing = 0;
  for (size_t i = 0; i < a.screenshot->indices.size(); ++i) differing += a.screenshot->indices[i] != b.screenshot->indices[i];
  EXPECT_EQ(differing, 0) << what;
  EXPECT_EQ(a.screenshot->palette, b.screenshot->palette) << what;
}

void expect_same_state(const RunResult& a, const RunResult& b, const char* what) {
  ASSERT_TRUE(a.state && b.state) << what;
  for (const auto& [name, value] : a.state->object) {
    const Json& other = (*b.state)[name];
    EXPECT_EQ(value.type, other.type) << what << ": " << name;
    if (value.type == Json::Type::number) {
      EXPECT_EQ(value.number, other.number) << what << ": " << name;
    }
    if (value.type == Json::Type::array) {
      ASSERT_EQ(value.array.size(), other.array.size()) << what << ": " << name;
      for (size_t i = 0; i < value.array.size(); ++i) {
        EXPECT_EQ(value[i].number, other[i].number) << what << ": " << name;
      }
    }
  }
}

// Ends with a key that is no command (only the warble and a fresh shape box), as the resuming
// runs below end the title with one.
uint32_t be32(const std::string& s, size_t at) {
  return uint32_t{uint8_t(s[at])} << 24 | uint32_t{uint8_t(s[at + 1])} << 16 | uint32_t{uint8_t(s[at + 2])} << 8 |
         uint8_t(s[at + 3]);
}
void put32(std::string& s, size_t at, uint32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (big_endian ? 24 - 8 * i : 8 * i));
}

// A saved file with one program global of its session rewritten (as a damaged or hostile file
// could have it): the chunk's raw bytes are unpacked, the value after the global's name changed,
// and the checksums made right again, so only the program's range check can refuse it.
std::string with_global(const std::string& png, const std::string& name, int16_t value) {
  size_t at = 8;
  while (png.compare(at + 4, 4, "qoSN") != 0) at += 12 + be32(png, at);
  const std::string payload = png.substr(at + 8, be32(png, at));
  uLongf raw_len = uint8_t(payload[8]) | uint8_t(payload[9]) << 8 | uint8_t(payload[10]) << 16 | uint32_t(uint8_t(payload[11])) << 24;
  std::string raw(raw_len, '\0');
  uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_len, reinterpret_cast<const Bytef*>(payload.data()) + 16,
             static_cast<uLong>(payload.size() - 16));
  const size_t field = raw.find(static_cast<char>(name.size()) + name);
  const size_t value_at = field + 1 + name.size() + 3;  // past the name, its width and count
  raw[value_at] = static_cast<char>(value & 0xFF);
  if (raw[field + 1 + name.size()] != 1 && raw[field + 1 + name.size()] != 2) raw[value_at + 1] = static_cast<char>(value >> 8);
  std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf packed_len = packed.size();
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_len, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  std::string chunk = payload.substr(0, 16) + packed.substr(0, packed_len);
  put32(chunk, 12, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()))), false);
  std::string data = "qoSN" + chunk;
  std::string out = png.substr(0, at) + std::string(4, '\0') + data + std::string(4, '\0') + png.substr(at + 12 + payload.size());
  put32(out, at, static_cast<uint32_t>(chunk.size()), true);
  put32(out, at + 8 + chunk.size(),
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))), true);
  return out;
}

const std::string k_drawing = after_title() + pick(12) + drag(300, 200, 350, 260) + "key E\nwait idle\n" +
                              pick(10) + drag(420, 300, 450, 330) + "key z\nwait idle\nmove 400 300\nwait idle\n";

TEST(Save, a_saved_file_opened_in_a_new_run_resumes_the_session_exactly) {
  RunResult first = run_script(k_drawing + key("Ctrl+S"), {"--save-dir", "saves"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::vector<fs::path> files = saved_files(first);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().rfind("quorlith-", 0), 0u) << files[0];

  // The title ends with a key that is no command (only the warble), and the mouse goes where it
  // was, so the readout shows the same point.
  const std::string resume = "wait 1s\nkey z\nwait idle\nmove 400 300\nwait idle\n";
  RunResult second = run_script(resume, {"--open", fs::absolute(files[0]).string()});
  ASSERT_EQ(second.status, 0) << second.err;
  expect_same_screen(first, second, "resumed");
  expect_same_state(first, second, "resumed");

  // The next press behaves as it would have: a solid ellipse in colour 10.
  RunResult go_on_first = run_script(k_drawing + click(500, 260));
  RunResult go_on_second = run_script(resume + click(500, 260), {"--open", fs::absolute(files[0]).string()});
  expect_same_screen(go_on_first, go_on_second, "a press after resuming");
}

TEST(Save, the_picture_is_the_drawing_area_inside_its_frame_with_the_live_palette) {
  RunResult r = run_script(k_drawing + key("Ctrl+S"), {"--save-dir", "saves"});
  ASSERT_EQ(saved_files(r).size(), 1u);
  std::optional<Screenshot> picture = read_png(saved_files(r)[0]);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 525);
  EXPECT_EQ(picture->height, 394);
  ASSERT_TRUE(r.screenshot);
  for (int y = 0; y < picture->height; y += 7) {
    for (int x = 0; x < picture->width; x += 5) {
      ASSERT_EQ(picture->pixel(x, y), r.screenshot->pixel(107 + x, 46 + y)) << x << "," << y;
    }
  }
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(picture->palette.at(i), r.screenshot->palette.at(i)) << i;
  // ImageMagick sees an ordinary picture of that size.
  if (std::system("command -v identify >/dev/null 2>&1") == 0) {
    const std::string command = "identify -format '%w %h' '" + saved_files(r)[0].string() + "' > '" +
                                r.file("identify.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(r.file("identify.txt"));
    std::string size;
    std::getline(in, size);
    EXPECT_EQ(size, "525 394");
  }
}

TEST(Save, two_saves_keep_two_files_and_a_save_on_a_help_page_keeps_the_drawing_under_it) {
  // The help page covers the drawing area; the save keeps the drawing as it was before it.
  RunResult r = run_script(k_drawing + key("Ctrl+S") + "key F1\nwait idle\n" + key("Ctrl+S") + "wait 200ms\nkey Esc\nwait idle\n",
                           {"--save-dir", "saves"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<fs::path> files = saved_files(r);
  ASSERT_EQ(files.size(), 2u);
  std::optional<Screenshot> a = read_png(files[0]), b = read_png(files[1]);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->indices, b->indices);
}

TEST(Save, an_unwritable_save_directory_is_reported_and_the_run_goes_on) {
  RunResult r = run_script(k_drawing + key("Ctrl+S") + click(500, 260), {"--save-dir", "/proc/quorlith-nowhere"});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("cannot save into /proc/quorlith-nowhere"), std::string::npos) << r.err;
  ASSERT_TRUE(r.state);
  EXPECT_EQ((*r.state)["color_used"][10].as_int(), 1);
}

TEST(Undo, undo_goes_back_to_a_run_that_never_drew_and_redo_forward_again) {
  const std::string before = after_title() + pick(12);
  RunResult never = run_script(before + "move 350 260\nwait idle\n");
  RunResult undone = run_script(before + drag(300, 200, 350, 260) + key("Ctrl+Z"));
  expect_same_screen(never, undone, "undone");
  expect_same_state(never, undone, "undone");

  RunResult drew = run_script(before + drag(300, 200, 350, 260) + drag(400, 300, 420, 320));
  RunResult twice_once = run_script(before + drag(300, 200, 350, 260) + drag(400, 300, 420, 320) + key("Ctrl+Z") +
                                    key("Ctrl+Z") + key("Ctrl+Y"));
  RunResult first_only = run_script(before + drag(300, 200, 350, 260) + "move 420 320\nwait idle\n");
  expect_same_screen(first_only, twice_once, "undo twice, redo once");
  RunResult shift_z = run_script(before + drag(300, 200, 350, 260) + drag(400, 300, 420, 320) + key("Ctrl+Z") +
                                 key("Ctrl+Shift+Z"));
  expect_same_screen(drew, shift_z, "Ctrl+Shift+Z redoes");
}

TEST(Undo, undo_keeps_the_tool_settings_and_a_new_change_drops_the_redo_steps) {
  const std::string start = after_title() + pick(12) + drag(300, 200, 350, 260);
  RunResult r = run_script(start + "key e\nwait idle\n" + pick(10) + key("Ctrl+Z") + key("Ctrl+Y"));
  ASSERT_TRUE(r.state);
  EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::lined_ellipse));
  EXPECT_EQ((*r.state)["current_color"].as_int(), 10);

  RunResult dropped = run_script(start + key("Ctrl+Z") + drag(400, 300, 420, 320) + key("Ctrl+Y"));
  RunResult plain = run_script(after_title() + pick(12) + "move 350 260\nwait idle\n" + drag(400, 300, 420, 320));
  expect_same_screen(plain, dropped, "redo after a new change does nothing");
}

TEST(Undo, three_hundred_presses_then_two_hundred_undos) {
  auto presses = [](int n) {
    std::string s = after_title() + pick(12);
    for (int i = 0; i < n; ++i) s += "click left " + at(380 + i % 200, 250 + i / 200 * 40) + "\nwait 20ms\n";
    return s + "move 360 200\nwait idle\n";
  };
  std::string undos;
  for (int i = 0; i < 200; ++i) undos += "key Ctrl+Z\nwait idle\n";
  RunResult undone = run_script(presses(300) + undos);
  RunResult hundred = run_script(presses(100));
  expect_same_screen(hundred, undone, "300 presses, 200 undos");
}

TEST(Undo, del_and_palette_commands_are_steps) {
  const std::string drawn = after_title() + pick(12) + drag(300, 200, 350, 260);
  // Del puts the mouse home too; undo leaves the mouse where it is.
  RunResult del = run_script(drawn + key("Del") + key("Ctrl+Z") + "move 350 260\nwait idle\n");
  RunResult kept = run_script(drawn);
  expect_same_screen(kept, del, "Del undone");
  RunResult f5 = run_script(drawn + "key F5\nwait 300ms\nkey g\nwait idle\n" + key("Ctrl+Z"));
  RunResult no_f5 = run_script(drawn + "key g\nwait idle\n");
  ASSERT_TRUE(f5.screenshot && no_f5.screenshot);
  EXPECT_EQ(f5.screenshot->palette, no_f5.screenshot->palette);
}

TEST(Open, an_ordinary_picture_is_drawn_into_the_drawing_area_in_the_nearest_colours) {
  RunResult prepared = run_script(after_title());
  // A 2 x 2 colour picture: bright red, pure blue, white, and a see-through pixel.
  Screenshot rgb;  // written by the harness as an indexed PNG of more than 16 colours
  rgb.width = 20;
  rgb.height = 1;
  rgb.indices.assign(20, 0);
  rgb.palette.assign(20, {0, 0, 0});
  rgb.palette[1] = {250, 80, 80};
  rgb.palette[2] = {0, 0, 200};
  rgb.palette[3] = {255, 255, 255};
  rgb.indices[0] = 1;
  rgb.indices[1] = 2;
  rgb.indices[2] = 3;
  const fs::path picture = prepared.file("picture.png");
  ASSERT_TRUE(write_png(picture, rgb));
  RunResult r = run_script(after_title(), {"--open", picture.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.screenshot);
  EXPECT_EQ(r.screenshot->pixel(107, 46), 12);  // 0x3F1515 is the nearest to (250, 80, 80)
  EXPECT_EQ(r.screenshot->pixel(108, 46), 1);
  EXPECT_EQ(r.screenshot->pixel(109, 46), 15);
  EXPECT_EQ(r.screenshot->pixel(110, 46), 0);
  EXPECT_EQ(r.screenshot->pixel(106, 46), 15) << "the frame is left alone";

  // Opening is a step: undo takes the picture away.
  RunResult undone = run_script(after_title() + key("Ctrl+Z"), {"--open", picture.string()});
  ASSERT_TRUE(undone.screenshot);
  EXPECT_EQ(undone.screenshot->pixel(107, 46), 0);
}

TEST(Open, bad_files_are_refused_and_change_nothing) {
  RunResult plain = run_script(after_title());
  RunResult saved = run_script(k_drawing + key("Ctrl+S"), {"--save-dir", "saves"});
  ASSERT_EQ(saved_files(saved).size(), 1u);
  std::ifstream in(saved_files(saved)[0], std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "damaged"},
      {"a text file named .png", "hello, world\n", "not a PNG file"},
      {"a missing file", "", "No such file"},
      {"a session whose ipick is 9", with_global(good, "ipick", 9), "global \"ipick\" is out of range"},
      {"a session whose tool is 5000", with_global(good, "type", 5000), "global \"type\" is out of range"},
      {"a session whose brush shape is 0", with_global(good, "bshape", 0), "global \"bshape\" is out of range"},
  };
  for (const Case& c : cases) {
    const fs::path path = plain.file(std::string("bad-") + std::to_string(&c - cases) + ".png");
    if (std::string(c.what) != "a missing file") {
      std::ofstream(path, std::ios::binary) << c.bytes;
    }
    RunResult r = run_script(after_title(), {"--open", path.string()});
    EXPECT_EQ(r.status, 4) << c.what;
    EXPECT_NE(r.err.find("cannot open " + path.string()), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    expect_same_screen(plain, r, c.what);
  }
}

}  // namespace
}  // namespace e2e
