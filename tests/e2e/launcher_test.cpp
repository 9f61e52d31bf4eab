// The launcher and the scripted run seen from outside: options, bad scripts, start-up failures,
// the opening note, and screenshots and state files written by script commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// One malformed script with the start of the message it must give. `name` only labels failures,
// and `where` is matched right after the "quorlith: " prefix.
struct BadScript {
  const char* name;
  const char* script;
  const char* where;  // "script:LINE:" on stderr
};

// The unknown command and unknown key cases begin with a valid "wait 1s", so the empty output
// shows that the whole script is parsed before its first command runs.
TEST(ScriptErrors, bad_script_exits_2_naming_the_line_before_anything_runs) {
  const BadScript cases[] = {
      {"unknown command", "wait 1s\n\nfly 3\n", ".script.txt:3: unknown command"},
      {"bad number", "# start\nmove 10 ten\n", ".script.txt:2: bad number"},
      {"missing unit", "wait 200\n", ".script.txt:1: wait: missing unit"},
      {"unknown key", "wait 1s\nkey Hyper+q\n", ".script.txt:2: unknown key"},
      {"missing argument", "click\n", ".script.txt:1: missing argument"},
  };
  for (const BadScript& c : cases) {
    RunResult r = run_script(c.script);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_THAT(r.err, StartsWith(std::string("quorlith: ") + c.where)) << c.name;
    EXPECT_EQ(r.out, "") << c.name;  // not even the start-up lines
    EXPECT_FALSE(r.screenshot) << c.name;
    EXPECT_FALSE(r.state) << c.name;
    EXPECT_FALSE(r.audio_log_written) << c.name;
  }
}

TEST(ScriptErrors, unreadable_script_exits_2_naming_the_file) {
  // The arguments are passed directly because the script's path is itself the bad input. A state
  // file is requested so that its absence below means something.
  RunResult r = run_binary({"--headless", "--script", "no-such-script.txt", "--state", "s.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, StartsWith("quorlith: no-such-script.txt: cannot read"));
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(r.exists("s.json"));
}

TEST(Options, unknown_option_or_bad_value_points_to_help_and_exits_2) {
  // The first argument of each case labels its failures, so no inner list may be empty, and the
  // two --scale cases share a label.
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"},
      {"--scale", "0"},
      {"--scale", "two"},
      {"--speed", "-1"},
      {"--speed", "5000"},  // beyond what a paced run can use
      {"--seed", "x1"},
      {"--mouse-buttons"},
      {"--headless"},  // a headless run needs a script
      {"--help=yes"},
  };
  for (const auto& args : cases) {
    RunResult r = run_binary(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_THAT(r.err, HasSubstr("Try 'quorlith --help' for more information.")) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
  }
}

TEST(Options, help_prints_usage_on_stdout_and_version_the_version) {
  RunResult help = run_binary({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("usage: quorlith"));
  EXPECT_THAT(help.out, HasSubstr("--script FILE"));
  EXPECT_EQ(help.err, "");
  RunResult version = run_binary({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_THAT(version.out, StartsWith("quorlith " QUORLITH_TEST_VERSION "\n"
                                      "Copyright (C) 2026 The Quorlith developers\n"
                                      "License MIT: <https://opensource.org/licenses/MIT>\n"));
  EXPECT_EQ(version.err, "");
}

// ---- runs of the whole program ----------------------------------------------------------------

TEST(StartUp, without_a_display_the_program_reports_it_needs_vga_and_exits_1) {
  // A start-up failure exits with 1, unlike the 2 of a bad option or script, and its message goes
  // to stdout.
  RunResult r = run_script("wait 1s\n", {"--no-display"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.out, HasSubstr(" This program requires at least VGA video capabilities. Sorry"));
}

TEST(StartUp, without_a_two_button_mouse_the_program_reports_it_and_exits_1) {
  // Three buttons are refused just like no mouse at all: the check wants exactly a two-button
  // mouse, not at least two buttons.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--no-mouse"}, std::vector<std::string>{"--mouse-buttons", "3"}}) {
    RunResult r = run_script("wait 1s\n", args);
    EXPECT_EQ(r.status, 1) << args[0] << r.err;
    EXPECT_THAT(r.out, HasSubstr(" This program requires a two-button compatible mouse. Sorry.")) << args[0];
    // The state is written even though the run fails. It must exist before the next line
    // dereferences it.
    ASSERT_TRUE(r.state) << args[0];
    EXPECT_EQ(r.state->operator[]("video_mode").string, "text") << args[0];
  }
}

TEST(StartUp, opening_note_is_660_hz_for_three_ticks) {
  RunResult r = run_script("wait 2s\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Both entries are indexed below, so a shorter log has to stop the test here.
  ASSERT_GE(r.audio.size(), 2u);
  // The tolerance is tight enough to pin the divisor: 1806 would give about 660.68 Hz and 1808
  // about 659.94 Hz.
  EXPECT_NEAR(r.audio[0].hz, 660.31, 0.005);  // 1193180 / 1807
  EXPECT_EQ(r.audio[1].hz, 0.0);
  // wait_ticks counts three changes of the tick clock: more than two ticks, at most three.
  double length = r.audio[1].ms - r.audio[0].ms;
  // A note starting 0.9 of the way through a tick, for example, lasts about 2.1 ticks. The upper
  // bound allows one extra millisecond.
  EXPECT_GT(length, 2 * k_tick_ms);
  EXPECT_LE(length, 3 * k_tick_ms + 1.0);
}

TEST(ScriptedRun, screenshot_and_state_commands_write_the_screen_and_state_at_that_moment) {
  // The last wait keeps the run going after both commands, so the mid files are written before
  // power-off.
  RunResult r = run_script("wait 3s\nscreenshot mid.png\nstate mid.json\nwait 1s\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::optional<Screenshot> shot = r.read_screenshot("mid.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 640);
  EXPECT_EQ(shot->height, 480);
  ASSERT_EQ(shot->palette.size(), 16u);
  EXPECT_GT(shot->count(15), 0);  // the workspace frames are drawn in white
  std::optional<Json> state = r.read_state("mid.json");
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["video_mode"].string, "graphics");
  EXPECT_EQ((*state)["palette"].array.size(), 16u);
  // Only the type is checked here, so the cursor may be shown or hidden at this moment.
  EXPECT_TRUE((*state)["cursor_shown"].type == Json::Type::boolean);
  // The run's own outputs at power-off are there too.
  ASSERT_TRUE(r.screenshot);
  ASSERT_TRUE(r.state);
}

}  // namespace
}  // namespace e2e
