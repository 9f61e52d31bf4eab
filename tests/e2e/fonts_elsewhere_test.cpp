// A drawing saved where one set of fonts is registered opens where another is: its font is found
// by face and size, or the first face here stands in and the open says so; the file names no
// folder of the machine it was saved on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

fs::path bundled_dir() { return fs::path(QUORLITH_BINARY).parent_path() / "fonts"; }

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The drawing area's inside, where the saved drawing is.
bool same_drawing(const Screenshot& a, const Screenshot& b) {
  for (int y = 46; y <= 439; ++y) {
    for (int x = 107; x <= 631; ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

TEST(FontsElsewhere, a_drawing_saved_under_the_bundled_fonts_opens_under_fewer_with_the_fallback_said) {
  // The program starts in Helv, 18 pixels high (HELV.FON), among the bundled faces.
  RunResult saved = run_script(after_title() + "move 300 200\npress left\nwait 100ms\nmove 360 260\nwait 100ms\n"
                                               "release left\nwait idle\nkey Ctrl+S\nwait 300ms\n",
                               {"--save-dir", "saves"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_TRUE(saved.screenshot && saved.state);
  ASSERT_EQ((*saved.state)["font"]["face"].string, "Helv");
  const std::string file = saved.out.substr(0, saved.out.find('\n'));
  ASSERT_TRUE(fs::is_regular_file(file)) << saved.out;

  auto dir = make_run_dir();
  fs::create_directories(*dir / "fewer");
  for (const char* name : {"COURIER.FON", "TMSRMN.FON"}) fs::copy_file(bundled_dir() / name, *dir / "fewer" / name);
  std::ofstream(*dir / "s.txt") << after_title() << "wait 500ms\n";
  RunResult opened = run_binary_in(dir, {"--headless", "--script", "s.txt", "--fonts", "fewer", "--open", file,
                                         "--messages", "m.txt", "--screenshot", "end.png", "--state", "end.json"});
  EXPECT_EQ(opened.status, 0) << opened.err;
  const std::string messages = read_all(*dir / "m.txt");
  EXPECT_THAT(messages, HasSubstr("Opened " + fs::path(file).filename().string() +
                                  " (its font \"Helv\" 18 pixels high is not among the fonts here: the text goes on "
                                  "in \""));
  std::optional<Screenshot> end = read_png(*dir / "end.png");
  ASSERT_TRUE(end);
  EXPECT_TRUE(same_drawing(*saved.screenshot, *end)) << "the picture opened as it was saved";
  std::optional<Json> state = parse_json(read_all(*dir / "end.json"));
  ASSERT_TRUE(state);
  EXPECT_NE((*state)["font"]["face"].string, "Helv");
  EXPECT_EQ((*state)["font_info"]["filename"].string, "HELV.FON") << "the saved file names no folder";

  // Under the same faces in another folder, the same face is found again, with its path there.
  fs::create_directories(*dir / "all");
  for (const char* name : {"TMSRMN.FON", "HELV.FON"}) fs::copy_file(bundled_dir() / name, *dir / "all" / name);
  RunResult again = run_binary_in(dir, {"--headless", "--script", "s.txt", "--fonts", "all", "--open", file,
                                        "--messages", "m2.txt", "--state", "again.json"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(read_all(*dir / "m2.txt"), HasSubstr("Opened " + fs::path(file).filename().string() + "\n"));
  state = parse_json(read_all(*dir / "again.json"));
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["font"]["face"].string, "Helv");
  EXPECT_EQ((*state)["font_info"]["filename"].string, (fs::path("all") / "HELV.FON").string());
}

}  // namespace
}  // namespace e2e
