// A script's `wait idle` on the real program: it ends once the program's drawing is done, however
// dear the PC's operations are, and one that never ends stops the run with its line, its time and
// status 5.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;

// --speed 0.25: every operation of the PC costs four times its emulated time.
const std::vector<std::string> k_slow_pc = {"--speed", "0.25"};

TEST(WaitIdle, a_dialog_is_whole_when_the_wait_ends_however_slow_the_pc) {
  struct Case {
    const char* name;
    std::string opening;
  };
  // (Not the fill pattern editor: its patterns come from the random numbers that the title
  // animation draws from too, and a slower PC sweeps the title fewer times.)
  const Case cases[] = {
      {"brush shape", "key Alt+F10\n"},
      {"colour mix", "key Alt+F3\n"},
      {"fonts", "click left 175 20\n"},
      {"sizes", "click left 280 20\n"},
      {"vectors", "click left 400 20\n"},
      {"help", "key h\n"},
      {"quit prompt", "key Esc\n"},
      {"a flood fill", "key f\nwait idle\nclick left 300 200\n"},
  };
  for (const Case& c : cases) {
    // The script's last line waits too: the final screenshot is taken when the program is idle.
    const std::string script = after_title() + c.opening + "wait idle\n";
    RunResult normal = run_script(script), slow = run_script(script, k_slow_pc);
    ASSERT_EQ(normal.status, 0) << c.name << ": " << normal.err;
    ASSERT_EQ(slow.status, 0) << c.name << ": " << slow.err;
    ASSERT_TRUE(normal.screenshot && slow.screenshot) << c.name;
    EXPECT_EQ(differing(*normal.screenshot, *slow.screenshot), 0) << c.name;
  }
  // A fixed wait as long as the normal PC needs leaves the slow one's dialog half drawn.
  RunResult fixed = run_script(after_title() + "key Alt+F10\nwait 300ms\n", k_slow_pc);
  RunResult idle = run_script(after_title() + "key Alt+F10\nwait idle\n", k_slow_pc);
  ASSERT_TRUE(fixed.screenshot && idle.screenshot);
  EXPECT_GT(differing(*fixed.screenshot, *idle.screenshot), 1000);
}

TEST(WaitIdle, one_the_program_never_gives_names_its_line_and_time_and_ends_the_run_with_status_5) {
  struct Case {
    const char* name;
    std::string script;
    const char* said;
  };
  const Case cases[] = {
      {"the title animation", "wait 500ms\nwait idle 2s\nkey r\nscreenshot after.png\n",
       ".script.txt:2: wait idle: the program did not come to wait for input within 2s of emulated time"},
      {"the palette cycling", after_title() + "key F5\n# cycles until a key\nwait idle 1500ms\nscreenshot after.png\n",
       ".script.txt:6: wait idle: the program did not come to wait for input within 1500ms of emulated time"},
  };
  for (const Case& c : cases) {
    RunResult r = run_script(c.script);
    EXPECT_EQ(r.status, 5) << c.name;
    EXPECT_THAT(r.err, HasSubstr(std::string("quorlith: ") + c.said)) << c.name;
    EXPECT_THAT(r.err, HasSubstr("the rest of the script is skipped")) << c.name;
    EXPECT_FALSE(r.exists("after.png")) << c.name;
    // The run's own outputs show where the program was.
    EXPECT_TRUE(r.screenshot && r.state) << c.name;
  }
}

}  // namespace
}  // namespace e2e
