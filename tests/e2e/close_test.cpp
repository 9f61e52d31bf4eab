// A script's close: the window closed by its user, in the middle of anything. The run ends at
// once with status 0, and every save asked for before it is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(Close, ends_the_run_at_once_with_every_save_asked_for_written) {
  // A save in the main loop, one in the fill pattern editor; then the window closes, and the keys
  // after it never come.
  RunResult r = run_script(after_title() + "key Ctrl+S\nwait 200ms\nkey Alt+F1\nwait 300ms\nkey Ctrl+S\nclose\n"
                                           "wait 1s\nkey Esc\nwait 300ms\nkey F6\nwait 300ms\n",
                           {"--save-dir", "saves"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  int saved = 0;
  for (const auto& e : fs::directory_iterator(r.file("saves"))) saved += e.path().extension() == ".png";
  EXPECT_EQ(saved, 2);
  ASSERT_TRUE(r.state);
  EXPECT_EQ((*r.state)["mirror_on"].number, 1) << "on, as the program starts: F6 after the close never came";
}

}  // namespace
}  // namespace e2e
