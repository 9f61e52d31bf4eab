// The making a save keeps: --replay plays it to exactly the saved picture and session, across the
// runs that led to it (resumed with --open, a foreign picture dropped, undone steps), seeks back
// and forth land where playing lands, and a file without one, or with a damaged one, says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string drag(int x1, int y1, int x2, int y2) {
  return "move " + at(x1, y1) + "\npress left\nwait 2t\nmove " + at((x1 + x2) / 2, (y1 + y2) / 2) + "\nwait 2t\nmove " +
         at(x2, y2) + "\nwait 2t\nrelease left\nwait idle\n";
}

std::string key(const char* name) { return std::string("key ") + name + "\nwait idle\n"; }

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// The one file a run saved into its "saves" folder.
fs::path saved_file(const RunResult& r) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(r.file("saves"), ec)) files.push_back(fs::absolute(e.path()));
  EXPECT_EQ(files.size(), 1u) << r.err;
  return files.empty() ? fs::path() : files[0];
}

uint32_t be32(const std::string& s, size_t at) {
  return uint32_t{uint8_t(s[at])} << 24 | uint32_t{uint8_t(s[at + 1])} << 16 | uint32_t{uint8_t(s[at + 2])} << 8 |
         uint8_t(s[at + 3]);
}

// Where a chunk of that type starts in a PNG, or npos.
size_t chunk_at(const std::string& png, const char* type) {
  for (size_t at = 8; at + 12 <= png.size(); at += 12 + be32(png, at)) {
    if (png.compare(at + 4, 4, type) == 0) return at;
  }
  return std::string::npos;
}

struct Replayed {
  RunResult run;
  std::optional<Screenshot> screenshot;
  std::optional<Json> state;
};

// `quorlith --replay FILE --headless` (to --replay-at `at` when given), with its screenshot and state.
Replayed replay(const fs::path& file, const std::string& at = "") {
  std::vector<std::string> args = {"--replay", file.string(), "--headless", "--screenshot", "r.png", "--state", "r.json"};
  if (!at.empty()) args.insert(args.end(), {"--replay-at", at});
  Replayed r{run_binary(args), std::nullopt, std::nullopt};
  if (r.run.exists("r.png")) r.screenshot = r.run.read_screenshot("r.png");
  if (r.run.exists("r.json")) r.state = r.run.read_state("r.json");
  return r;
}

void expect_same(const std::optional<Screenshot>& a, const std::optional<Json>& a_state,
                 const std::optional<Screenshot>& b, const std::optional<Json>& b_state, const std::string& what) {
  ASSERT_TRUE(a && b && a_state && b_state) << what;
  EXPECT_EQ(differing(*a, *b), 0) << what;
  EXPECT_EQ(a->palette, b->palette) << what;
  EXPECT_EQ(dump(*a_state), dump(*b_state)) << what;
}

// The saved picture is the drawing area's inside of the replay's screen.
void expect_saved_picture(const fs::path& file, const Replayed& r) {
  const std::optional<Screenshot> saved = read_png(file);
  ASSERT_TRUE(saved && r.screenshot) << file;
  const Screenshot inside = crop(*r.screenshot, k_area_left + 1, k_area_top + 1, k_area_right - 1, k_area_bottom - 1);
  ASSERT_EQ(saved->width, inside.width);
  ASSERT_EQ(saved->height, inside.height);
  EXPECT_EQ(saved->indices, inside.indices) << file;
  EXPECT_EQ(saved->palette, inside.palette) << file;
}

// A small foreign picture (no session): 40 x 30, four colours of its own in bands.
fs::path write_foreign_png(const fs::path& dir) {
  Screenshot p;
  p.width = 40;
  p.height = 30;
  p.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) p.indices.push_back(static_cast<uint8_t>((x / 10 + y / 10) % 4));
  }
  const fs::path path = dir / "foreign.png";
  EXPECT_TRUE(write_png(path, p));
  return path;
}

// Run one draws and saves; run two opens that file, draws more, undoes a stroke, has a foreign
// picture dropped on it, draws over that and saves. Long enough (about 14 s of making) for the
// replay to keep moments to go back to.
struct Sessions {
  RunResult first, second;
  fs::path first_file, second_file;
};

const Sessions& sessions() {
  static const Sessions s = [] {
    Sessions out;
    const std::string first = after_title() + pick(12) + drag(300, 200, 360, 260) + "wait 3s\n" + key("E") +
                              pick(10) + drag(420, 300, 470, 340) + "type \"x\"\nwait idle\n" + key("Ctrl+S");
    out.first = run_script(first, {"--save-dir", "saves"});
    out.first_file = saved_file(out.first);
    const auto foreign_dir = make_run_dir();
    const fs::path foreign = write_foreign_png(*foreign_dir);
    const std::string second = "wait 1s\nkey z\nwait idle\n" + pick(14) + drag(200, 150, 260, 190) + "wait 4s\n" +
                               drag(330, 350, 380, 390) + key("Ctrl+Z") + "drop " + foreign.string() +
                               "\nwait idle\nwait 2s\n" + pick(11) + drag(150, 120, 190, 170) + key("Ctrl+S");
    out.second = run_script(second, {"--save-dir", "saves", "--open", out.first_file.string()});
    out.second_file = saved_file(out.second);
    return out;
  }();
  return s;
}

TEST(Making, the_replay_of_several_sessions_ends_on_the_saved_picture_and_session) {
  const Sessions& s = sessions();
  ASSERT_EQ(s.first.status, 0) << s.first.err;
  ASSERT_EQ(s.second.status, 0) << s.second.err;
  ASSERT_NE(chunk_at(read_bytes(s.second_file), "qoMK"), std::string::npos);

  // The foreign picture is gone by now: the making keeps it.
  const Replayed r = replay(s.second_file);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  // The second run ended just after its save with nothing more drawn: its end is the save's.
  expect_same(r.screenshot, r.state, s.second.screenshot, s.second.state, "the replay's end");
  expect_saved_picture(s.second_file, r);

  // The first file was saved with a dialog open ("x"): its replay ends where the save's session
  // was kept, before the dialog, on its picture.
  const Replayed first = replay(s.first_file);
  ASSERT_EQ(first.run.status, 0) << first.run.err;
  expect_saved_picture(s.first_file, first);
  ASSERT_TRUE(first.screenshot && s.first.screenshot);
  EXPECT_GT(differing(*first.screenshot, *s.first.screenshot), 0) << "the dialog is not in the replay's end";
}

// Undone steps are served at the safe point after the key, where the session is kept for the
// save: two undos just before Ctrl+S, the second served in the same moment it came.
TEST(Making, a_replay_ending_on_undos_ends_on_the_saved_picture) {
  const std::string script = after_title() + pick(12) + drag(300, 200, 360, 260) + key("E") + pick(10) +
                             drag(420, 300, 470, 340) + key("f") + "click left 330 230\nwait idle\n" + key("r") +
                             drag(200, 150, 260, 190) + key("Ctrl+Z") + key("Ctrl+Z") + key("Ctrl+S");
  const RunResult run = run_script(script, {"--save-dir", "saves"});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path file = saved_file(run);
  const Replayed r = replay(file);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  expect_saved_picture(file, r);
}

TEST(Making, seeking_back_and_forth_lands_on_the_frame_that_playing_there_shows) {
  const Sessions& s = sessions();
  // The first run is about 5.1 s of the making, the second about 8.7 s after it, and a moment
  // is kept every 5 s of a run: back within the second run before its first moment (from its
  // power-on) and after it (from the moment), back into the first run, and forth to the end.
  struct Case {
    const char* visits;
    const char* direct;
  };
  const Case cases[] = {
      {"end,9.5", "9.5"},
      {"13.5,11.2,12.1", "12.1"},
      {"13.5,10.4", "10.4"},
      {"end,4.5", "4.5"},
      {"6,end", "end"},
  };
  for (const Case& c : cases) {
    const Replayed seeking = replay(s.second_file, c.visits);
    const Replayed direct = replay(s.second_file, c.direct);
    ASSERT_EQ(seeking.run.status, 0) << seeking.run.err;
    expect_same(seeking.screenshot, seeking.state, direct.screenshot, direct.state, c.visits);
  }
  // A moment mid-stroke differs from the end: the seeks above are not all the end screen.
  const Replayed early = replay(s.second_file, "11.2");
  const Replayed end = replay(s.second_file, "end");
  ASSERT_TRUE(early.screenshot && end.screenshot);
  EXPECT_GT(differing(*early.screenshot, *end.screenshot), 0);
}

TEST(Making, a_save_without_the_making_has_no_making_chunk) {
  struct Case {
    const char* what;
    const char* save_key;
    std::vector<std::string> args;
    bool has_making;
  };
  const Case cases[] = {
      {"Ctrl+S", "Ctrl+S", {}, true},
      {"Ctrl+Shift+S", "Ctrl+Shift+s", {}, false},
      {"--no-making", "Ctrl+S", {"--no-making"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--save-dir", "saves", "--messages", "messages.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_script(after_title() + drag(300, 200, 340, 240) + key(c.save_key), args);
    ASSERT_EQ(run.status, 0) << c.what << run.err;
    const std::string png = read_bytes(saved_file(run));
    EXPECT_EQ(chunk_at(png, "qoMK") != std::string::npos, c.has_making) << c.what;
    EXPECT_NE(chunk_at(png, "qoSN"), std::string::npos) << c.what;
    if (c.has_making) continue;
    const Replayed r = replay(saved_file(run));
    EXPECT_EQ(r.run.status, 2) << c.what;
    EXPECT_NE(r.run.err.find("it holds no making"), std::string::npos) << c.what << r.run.err;
  }
}

TEST(Making, a_damaged_making_is_refused_with_its_reason_and_the_file_still_opens) {
  const Sessions& s = sessions();
  const std::string png = read_bytes(s.first_file);
  const size_t at = chunk_at(png, "qoMK");
  ASSERT_NE(at, std::string::npos);
  const size_t length = be32(png, at);

  // A byte of the chunk flipped: its checksum fails. The same with the chunk's checksum made
  // right again: the payload's own fails. The payload cut short, checksums right.
  auto with_chunk_crc = [&](std::string file, size_t chunk_length) {
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), static_cast<uInt>(chunk_length + 4)));
    for (int i = 0; i < 4; ++i) file[at + 8 + chunk_length + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    return file;
  };
  std::string flipped = png;
  flipped[at + 8 + length - 3] ^= 0x5A;
  std::string cut = png.substr(0, at + 8 + length - 5) + png.substr(at + 8 + length);
  for (int i = 0; i < 4; ++i) cut[at + static_cast<size_t>(i)] = static_cast<char>((length - 5) >> (24 - 8 * i));
  struct Case {
    const char* what;
    std::string file;
    const char* reason;
  };
  const Case cases[] = {
      {"chunk checksum", flipped, "its making is damaged (its chunk fails its checksum)"},
      {"payload checksum", with_chunk_crc(flipped, length), "its making is damaged"},
      {"cut short", with_chunk_crc(cut, length - 5), "its making is damaged"},
  };
  const auto dir = make_run_dir();
  for (const Case& c : cases) {
    const fs::path path = *dir / "damaged.png";
    write_bytes(path, c.file);
    const Replayed r = replay(path);
    EXPECT_EQ(r.run.status, 2) << c.what;
    EXPECT_NE(r.run.err.find(c.reason), std::string::npos) << c.what << ": " << r.run.err;
    EXPECT_FALSE(r.run.exists("r.png")) << c.what;

    // Opened, it resumes the session as the sound file does, and says the making is left out.
    const std::string resume = "wait 1s\nkey z\nwait idle\n";
    const RunResult opened = run_script(resume, {"--open", path.string(), "--messages", "messages.txt"});
    const RunResult sound = run_script(resume, {"--open", s.first_file.string()});
    ASSERT_EQ(opened.status, 0) << c.what << opened.err;
    ASSERT_TRUE(opened.screenshot && sound.screenshot);
    EXPECT_EQ(differing(*opened.screenshot, *sound.screenshot), 0) << c.what;
    const std::string messages = read_bytes(opened.file("messages.txt"));
    EXPECT_NE(messages.find("its making is left out"), std::string::npos) << c.what << ": " << messages;
  }
}

TEST(Making, the_autosave_keeps_the_making_too) {
  const auto dir = make_run_dir();
  const fs::path autosave = *dir / "kept";
  const RunResult run = run_script(after_title() + pick(9) + drag(250, 180, 320, 260) + "wait 1s\n",
                                   {"--autosave-dir", autosave.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const Replayed r = replay(autosave / "autosave.png");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ASSERT_TRUE(r.screenshot && run.screenshot);
  EXPECT_EQ(differing(*r.screenshot, *run.screenshot), 0);
}

}  // namespace
}  // namespace e2e
