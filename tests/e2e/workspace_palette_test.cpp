// The palette commands: cycling (F5), the standard palette (F4) and the channel exchange walk
// through the used colours (Alt-F9), each also started again after F4.
#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {
namespace {

constexpr int64_t k_std_9 = 0x3F1515;      // red 21, green 21, blue 63
constexpr int64_t k_swapped_9 = 0x153F15;  // green and blue exchanged

TEST(Palette, alt_f9_exchanges_green_and_blue_of_each_used_colour_one_key_at_a_time) {
  RunResult r = run_script(after_title() + click(500, 300) + "key Alt+F9\nwait idle\nstate one.json\n" +
                           "key a\nwait idle\nstate two.json\nkey Esc\nwait idle\nkey e\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<Json> one = r.read_state("one.json"), two = r.read_state("two.json");
  ASSERT_TRUE(one && two);
  EXPECT_EQ((*one)["palette"][9].as_int64(), k_swapped_9);
  EXPECT_EQ((*one)["c_array"][9].as_int64(), k_swapped_9);
  EXPECT_EQ((*one)["palette"][1].as_int64(), 0x2A0000);  // unused colours stay
  // The only used colour again: the second exchange undoes the first.
  EXPECT_EQ((*two)["palette"][9].as_int64(), k_std_9);
  // Esc ended the walk; the next key is an ordinary command again.
  EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::lined_ellipse));
}

TEST(Palette, alt_f9_with_no_colour_used_returns_at_once) {
  RunResult r = run_script(after_title() + "key Alt+F9\nwait idle\nkey e\nwait idle\n");
  ASSERT_TRUE(r.state);
  EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::lined_ellipse));
  EXPECT_EQ((*r.state)["palette"][9].as_int64(), k_std_9);
}

TEST(Palette, f5_cycles_colours_until_a_key_and_f4_brings_the_standard_palette_back) {
  RunResult r = run_script(after_title() + "state before.json\nkey F5\nwait 500ms\nstate mid.json\n" +
                           "key e\nwait idle\nstate stopped.json\nkey F4\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<Json> before = r.read_state("before.json"), mid = r.read_state("mid.json"),
                      stopped = r.read_state("stopped.json");
  ASSERT_TRUE(before && mid && stopped);
  EXPECT_NE((*mid)["palette"][1].as_int64(), 0x2A0000);
  EXPECT_EQ((*mid)["palette"][0].as_int64(), 0);
  // The key stops the cycling and is carried out; the colours stay until F4.
  EXPECT_EQ((*stopped)["type"].as_int(), code(Tool::lined_ellipse));
  EXPECT_NE((*stopped)["palette"][1].as_int64(), 0x2A0000);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ((*stopped)["c_array"][i].as_int64(), (*before)["c_array"][i].as_int64()) << i;
    EXPECT_EQ((*r.state)["palette"][i].as_int64(), (*before)["palette"][i].as_int64()) << i;
  }
}

TEST(Palette, f5_after_f4_starts_again_at_index_1_and_walks_upwards) {
  RunResult r = run_script(after_title() + "key F5\nwait 500ms\nkey F4\nwait idle\nstate standard.json\n" +
                           "key F5\nwait 1ms\nstate early.json\nkey e\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(changed_from_standard(state_of(r, "standard.json"), "palette").empty());
  const std::vector<int> early = changed_from_standard(state_of(r, "early.json"), "palette");
  ASSERT_FALSE(early.empty());
  ASSERT_LT(early.size(), 15u) << "the cycling has gone round already; take the state sooner";
  for (size_t k = 0; k < early.size(); ++k) EXPECT_EQ(early[k], static_cast<int>(k) + 1);
  EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::lined_ellipse));
}

TEST(Palette, alt_f9_after_f4_exchanges_the_recorded_colours_not_the_shown_ones) {
  constexpr int64_t k_swapped_9 = 0x153F15;
  // Colour 9 is marked by a press; the first walk exchanges it, F4 shows the standard palette
  // again, and the second walk exchanges the recorded value back.
  RunResult r = run_script(after_title() + click(500, 300) + "key Alt+F9\nwait idle\nkey Esc\nwait idle\n" +
                           "key F4\nwait idle\nstate shown.json\nkey Alt+F9\nwait idle\nstate again.json\n" +
                           "key Esc\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Json shown = state_of(r, "shown.json");
  EXPECT_EQ(shown["palette"][9].as_int64(), k_standard_palette[9]);
  EXPECT_EQ(shown["c_array"][9].as_int64(), k_swapped_9);
  const Json again = state_of(r, "again.json");
  EXPECT_EQ(again["palette"][9].as_int64(), k_standard_palette[9]);
  EXPECT_EQ(again["c_array"][9].as_int64(), k_standard_palette[9]);
}

}  // namespace
}  // namespace e2e
