// The palette commands: cycling (F5), the standard palette (F4) and the channel exchange walk
// through the used colours (Alt-F9).
#include <gtest/gtest.h>

#include "harness.h"
#include "workspace_support.h"

namespace e2e {
namespace {

using workspace::after_title;
using workspace::click;

constexpr int64_t k_std_9 = 0x3F1515;      // red 21, green 21, blue 63
constexpr int64_t k_swapped_9 = 0x153F15;  // green and blue exchanged

TEST(Palette, alt_f9_exchanges_green_and_blue_of_each_used_colour_one_key_at_a_time) {
  RunResult r = run_script(after_title() + click(500, 300) + "key Alt+F9\nwait 100ms\nstate one.json\n" +
                           "key a\nwait 100ms\nstate two.json\nkey Esc\nwait 100ms\nkey e\nwait 100ms\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<Json> one = r.read_state("one.json"), two = r.read_state("two.json");
  ASSERT_TRUE(one && two);
  EXPECT_EQ((*one)["palette"][9].as_int64(), k_swapped_9);
  EXPECT_EQ((*one)["c_array"][9].as_int64(), k_swapped_9);
  EXPECT_EQ((*one)["palette"][1].as_int64(), 0x2A0000);  // unused colours stay
  // The only used colour again: the second exchange undoes the first.
  EXPECT_EQ((*two)["palette"][9].as_int64(), k_std_9);
  // Esc ended the walk; the next key is an ordinary command again.
  EXPECT_EQ((*r.state)["type"].as_int(), 2);
}

TEST(Palette, alt_f9_with_no_colour_used_returns_at_once) {
  RunResult r = run_script(after_title() + "key Alt+F9\nwait 100ms\nkey e\nwait 100ms\n");
  ASSERT_TRUE(r.state);
  EXPECT_EQ((*r.state)["type"].as_int(), 2);
  EXPECT_EQ((*r.state)["palette"][9].as_int64(), k_std_9);
}

TEST(Palette, f5_cycles_colours_until_a_key_and_f4_brings_the_standard_palette_back) {
  RunResult r = run_script(after_title() + "state before.json\nkey F5\nwait 500ms\nstate mid.json\n" +
                           "key e\nwait 100ms\nstate stopped.json\nkey F4\nwait 300ms\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<Json> before = r.read_state("before.json"), mid = r.read_state("mid.json"),
                      stopped = r.read_state("stopped.json");
  ASSERT_TRUE(before && mid && stopped);
  EXPECT_NE((*mid)["palette"][1].as_int64(), 0x2A0000);
  EXPECT_EQ((*mid)["palette"][0].as_int64(), 0);
  // The key stops the cycling and is carried out; the colours stay until F4.
  EXPECT_EQ((*stopped)["type"].as_int(), 2);
  EXPECT_NE((*stopped)["palette"][1].as_int64(), 0x2A0000);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ((*stopped)["c_array"][i].as_int64(), (*before)["c_array"][i].as_int64()) << i;
    EXPECT_EQ((*r.state)["palette"][i].as_int64(), (*before)["palette"][i].as_int64()) << i;
  }
}

}  // namespace
}  // namespace e2e
