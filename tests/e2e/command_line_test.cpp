// Command lines as a user types them: what goes to standard output and to standard error, their
// first lines, and the exit status; and a file named on the command line opening as --open does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct CommandLine {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string out_first;  // the first line of standard output; "" for none at all
  std::string err_first;  // the first line of standard error; "" for none at all
  int err_lines;          // how many lines standard error has
};

const std::string k_try = "Try 'quorlith --help' for more information.";
const std::string k_no_vga = " This program requires at least VGA video capabilities. Sorry";

TEST(CommandLine, each_goes_to_its_stream_with_its_first_line_and_status) {
  const CommandLine cases[] = {
      {"an unknown option", {"--frobnicate"}, 2, "", "quorlith: unknown option \"--frobnicate\"", 2},
      {"a one-dash word", {"-x"}, 2, "", "quorlith: unknown option \"-x\"", 2},
      {"a bad value", {"--scaling", "wide"}, 2, "", "quorlith: bad value \"wide\" for --scaling (integer or sharp)", 2},
      {"a missing value", {"--scale"}, 2, "", "quorlith: missing value for --scale", 2},
      {"two files to open", {"a.png", "b.png"}, 2, "", "quorlith: a second file to open, \"b.png\" (a run takes one)", 2},
      {"a file and --open", {"a.png", "--open", "b.png"}, 2, "", "quorlith: --open given twice (a run takes one)", 2},
      {"an empty file name", {""}, 2, "", "quorlith: an empty file name to open", 2},
      {"--version", {"--version"}, 0, "quorlith " QUORLITH_TEST_VERSION, "", 0},
      {"--help", {"--help"}, 0, "usage: quorlith [options] [FILE.png]", "", 0},
      // The program's own words stay on standard output; the reason goes to standard error.
      {"no display", {"--no-display"}, 1, k_no_vga, "quorlith: no display: --no-display was given", 1},
      {"no display, headless", {"--headless", "--script", "s.txt", "--no-display"}, 1, k_no_vga,
       "quorlith: no display: --no-display was given", 1},
      // After -- an option's name is a file's.
      {"-- before an option's name", {"--no-display", "--", "--version"}, 1, k_no_vga,
       "quorlith: cannot open --version: No such file or directory", 2},
  };
  for (const CommandLine& c : cases) {
    SCOPED_TRACE(c.what);
    auto dir = make_run_dir();
    std::ofstream(*dir / "s.txt") << "wait 1s\n";
    RunResult r = run_binary_in(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::vector<std::string> out = lines_of(r.out), err = lines_of(r.err);
    if (c.out_first.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out[0], c.out_first);
      // A terminal's prompt comes on a line of its own.
      EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
    }
    EXPECT_EQ(static_cast<int>(err.size()), c.err_lines) << r.err;
    if (!c.err_first.empty() && !err.empty()) {
      EXPECT_EQ(err[0], c.err_first);
    }
    if (c.status == 2) {
      EXPECT_EQ(err.back(), k_try);  // one line of mistake, then where the whole list is
    }
    if (!r.err.empty()) {
      EXPECT_TRUE(r.err.ends_with("\n"));
    }
  }
}

// The desktop opens a file as `quorlith FILE.png`: that opens it as --open does, also a name that
// starts with a dash after --.
TEST(CommandLine, a_file_named_alone_opens_as_with_open) {
  auto dir = make_run_dir();
  Screenshot picture;  // bright red, pure blue and white at the top left, in more than 16 colours
  picture.width = 20;
  picture.height = 1;
  picture.indices.assign(20, 0);
  picture.palette.assign(20, {0, 0, 0});
  picture.palette[1] = {250, 80, 80};
  picture.palette[2] = {0, 0, 200};
  picture.palette[3] = {255, 255, 255};
  picture.indices = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(write_png(*dir / "picture.png", picture));
  ASSERT_TRUE(write_png(*dir / "-picture.png", picture));

  RunResult by_option = run_script(after_title(), {"--open", (*dir / "picture.png").string()});
  ASSERT_EQ(by_option.status, 0) << by_option.err;
  ASSERT_TRUE(by_option.screenshot);
  EXPECT_EQ(by_option.screenshot->pixel(107, 46), 12);  // the nearest to (250, 80, 80)
  EXPECT_EQ(by_option.screenshot->pixel(109, 46), 15);

  const std::vector<std::vector<std::string>> command_lines = {
      {(*dir / "picture.png").string()},
      {"--", (*dir / "-picture.png").string()},
  };
  for (const std::vector<std::string>& args : command_lines) {
    SCOPED_TRACE(args.back());
    RunResult alone = run_script(after_title(), args);
    ASSERT_EQ(alone.status, 0) << alone.err;
    ASSERT_TRUE(alone.screenshot);
    EXPECT_EQ(alone.screenshot->indices, by_option.screenshot->indices);
    EXPECT_EQ(alone.screenshot->palette, by_option.screenshot->palette);
  }
}

// A run that saved a drawing (its making too) into its working directory; `name` is the file's.
struct SavedDrawing {
  RunResult run;
  std::string name;
};

SavedDrawing saved_drawing() {
  SavedDrawing s{run_script(after_title() + "key Ctrl+S\nwait idle\n", {"--save-dir", "."}), ""};
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  for (const auto& e : std::filesystem::directory_iterator(*s.run.dir)) {
    if (e.path().filename().string().starts_with("quorlith-")) s.name = e.path().filename().string();
  }
  EXPECT_FALSE(s.name.empty()) << s.run.out;
  return s;
}

// --no-display holds for the replay's window as for the program's.
TEST(CommandLine, a_replay_with_no_display_opens_no_window) {
  const SavedDrawing drawing = saved_drawing();
  ASSERT_FALSE(drawing.name.empty());
  Process process;
  process.stop_after_s = 60;  // a window that opened all the same would wait for its user
  RunResult r = run_binary_in(drawing.run.dir, {"--replay", drawing.name, "--no-display"}, process);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> err = {"quorlith: no display: --no-display was given",
                                        "quorlith: no display to replay in (try --headless with --screenshot)"};
  EXPECT_EQ(lines_of(r.err), err);
}

// --replay and --timelapse write their own outputs only: an output of a scripted run asked of
// them is a usage error, never a run that ends with status 0 and the file missing.
TEST(CommandLine, outputs_a_replay_or_a_timelapse_never_writes_are_refused) {
  const SavedDrawing drawing = saved_drawing();
  ASSERT_FALSE(drawing.name.empty());
  const RunResult& saving = drawing.run;
  const std::string& saved = drawing.name;
  std::ofstream(*saving.dir / "s.txt") << after_title();

  const std::string replay = "quorlith: --replay writes only --screenshot and --state (no --video, --audio-log, "
                             "--audio-out, --messages)";
  const std::string timelapse = "quorlith: --timelapse writes only its GIF (no --screenshot, --state, --video, "
                                "--audio-log, --audio-out, --messages)";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> unwritten;  // the output refused, then one nothing else writes
    std::string err_first;
  };
  const Case cases[] = {
      {{"--replay", saved, "--headless", "--screenshot", "r.png", "--video", "v.gif"}, {"v.gif", "r.png"}, replay},
      {{"--replay", saved, "--headless", "--screenshot", "r.png", "--audio-out", "a.wav"}, {"a.wav", "r.png"}, replay},
      {{"--replay", saved, "--headless", "--screenshot", "r.png", "--audio-log", "a.txt"}, {"a.txt", "r.png"}, replay},
      {{"--replay", saved, "--messages", "m.txt"}, {"m.txt"}, replay},
      {{"--timelapse", "s.txt", "t.gif", "--screenshot", "t.png"}, {"t.png", "t.gif"}, timelapse},
      {{"--timelapse", "s.txt", "t.gif", "--state", "t.json"}, {"t.json", "t.gif"}, timelapse},
      {{"--timelapse", saved, "t.gif", "--video", "v.gif"}, {"v.gif", "t.gif"}, timelapse},
      {{"--timelapse", saved, "t.gif", "--audio-out", "a.wav"}, {"a.wav", "t.gif"}, timelapse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " with " + c.unwritten[0]);
    RunResult r = run_binary_in(saving.dir, c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    const std::vector<std::string> err = lines_of(r.err);
    ASSERT_EQ(err.size(), 2u) << r.err;
    EXPECT_EQ(err[0], c.err_first);
    EXPECT_EQ(err[1], k_try);
    for (const std::string& name : c.unwritten) EXPECT_FALSE(r.exists(name)) << name;
  }
}

}  // namespace
}  // namespace e2e
