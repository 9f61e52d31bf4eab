// The chrome's less travelled paths: the quit preview's two labels, the title animation with
// index 1 left alone and its XOR copy coming back after its x wraps, and the palette commands
// started again (F5 after F4, Alt-F9 after F4).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "harness.h"
#include "workspace_support.h"

namespace e2e {
namespace {

using workspace::after_title;
using workspace::click;

constexpr std::array<int64_t, 16> k_standard = {
    0x000000, 0x2A0000, 0x002A00, 0x2A2A00, 0x00002A, 0x2A002A, 0x00152A, 0x2A2A2A,
    0x151515, 0x3F1515, 0x153F15, 0x3F3F15, 0x15153F, 0x3F153F, 0x153F3F, 0x3F3F3F};

Json state_named(const RunResult& r, const std::string& name) {
  std::optional<Json> s = r.read_state(name);
  EXPECT_TRUE(s) << name << " missing; stderr: " << r.err;
  return s ? *s : Json{};
}

// Indices whose entry of `table` ("palette" or "c_array") differs from the standard palette.
std::vector<int> changed(const Json& state, const char* table) {
  std::vector<int> out;
  for (size_t i = 0; i < 16; ++i) {
    if (state[table][i].as_int64() != k_standard[i]) out.push_back(static_cast<int>(i));
  }
  return out;
}

TEST(QuitPreview, the_white_quit_label_lies_whole_over_the_red_question_mark) {
  // Esc's preview, seen while the prompt waits. Its "Quit" is the tool button's "Quit" (same
  // font and size) moved from (10, 205) to (14, 435); every one of its pixels must be white,
  // so it was drawn after the red "?" and not under it.
  RunResult r = run_script(after_title() + "key Esc\nwait 300ms\nscreenshot prompt.png\nkey n\nwait 100ms\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<Screenshot> s = r.read_screenshot("prompt.png");
  ASSERT_TRUE(s);
  int white = 0;
  for (int y = 195; y < 237; ++y) {
    for (int x = 11; x < 53; ++x) {
      if (s->pixel(x, y) != 15) continue;
      const int px = x + 4, py = y + 230;
      if (px > 54 || py < 426 || py > 467) continue;  // outside the shape box's inside
      ++white;
      EXPECT_EQ(s->pixel(px, py), 15) << px << "," << py;
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_GT(s->count(12, 13, 426, 54, 467), 20);  // the "?" shows around it
}

TEST(Title, with_scroll_flag_cleared_index_1_keeps_its_colour_until_its_own_sweep) {
  // F3 clears the flag, F2 replays the animation; a state every 600 ms.
  std::string script = after_title() + "key F3\nwait 50ms\nkey F2\n";
  constexpr int k_snapshots = 25;
  for (int i = 0; i < k_snapshots; ++i) script += "wait 600ms\nstate t" + std::to_string(i) + ".json\n";
  script += "key r\nwait 300ms\n";
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;

  bool saw_index_1 = false;
  for (int i = 0; i < k_snapshots; ++i) {
    const Json s = state_named(r, "t" + std::to_string(i) + ".json");
    ASSERT_EQ(s["scroll_flag"].as_int(), 0);
    // The sweeps recolour 2, 3, ..., 15 and then 1: the recorded indices are always a run
    // from 2 upwards, joined by 1 only once 15 is done; 0 is never touched.
    const std::vector<int> recorded = changed(s, "c_array");
    ASSERT_FALSE(recorded.empty()) << i;
    const bool has_1 = recorded.front() == 1;
    const int first = has_1 ? 1 : 2;
    for (size_t k = 0; k < recorded.size(); ++k) {
      EXPECT_EQ(recorded[k], first + static_cast<int>(k)) << "snapshot " << i;
    }
    if (has_1) {
      EXPECT_EQ(recorded.back(), 15) << i;
      saw_index_1 = true;
    } else if (recorded.back() < 15) {
      // Until its own sweep, the title's index keeps the standard colour.
      EXPECT_EQ(s["palette"][1].as_int64(), k_standard[1]) << "snapshot " << i;
    }
  }
  EXPECT_TRUE(saw_index_1);
  // The end of the animation loads the standard palette; the record keeps the walk's colours.
  EXPECT_TRUE(changed(*r.state, "palette").empty());
  EXPECT_EQ(changed(*r.state, "c_array").size(), 15u);
}

TEST(Title, the_xor_copy_comes_back_from_the_left_once_its_16_bit_x_has_wrapped) {
  // The copy's x grows by 5 a step over all sweeps: past 32767 it wraps to about -32768 and
  // some 13,100 steps after the start it is on the screen again at the left. The band's
  // columns 9..14 are otherwise never drawn on: the moving title starts at x = 10 with a space.
  std::string script = "wait 100s\n";
  constexpr int k_shots = 400;
  for (int i = 0; i < k_shots; ++i) script += "wait 500ms\nscreenshot w" + std::to_string(i) + ".png\n";
  script += "key r\nwait 300ms\n";
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  int first_back = -1;
  for (int i = 0; i < k_shots && first_back < 0; ++i) {
    std::optional<Screenshot> s = r.read_screenshot("w" + std::to_string(i) + ".png");
    ASSERT_TRUE(s) << i;
    if (s->count(0, 9, 12, 14, 37) < 6 * 26) first_back = i;
  }
  EXPECT_GE(first_back, 0) << "the copy never came back";
}

TEST(Palette, f5_after_f4_starts_again_at_index_1_and_walks_upwards) {
  RunResult r = run_script(after_title() + "key F5\nwait 500ms\nkey F4\nwait 100ms\nstate standard.json\n" +
                           "key F5\nwait 1ms\nstate early.json\nkey e\nwait 100ms\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(changed(state_named(r, "standard.json"), "palette").empty());
  const std::vector<int> early = changed(state_named(r, "early.json"), "palette");
  ASSERT_FALSE(early.empty());
  ASSERT_LT(early.size(), 15u) << "the cycling has gone round already; take the state sooner";
  for (size_t k = 0; k < early.size(); ++k) EXPECT_EQ(early[k], static_cast<int>(k) + 1);
  EXPECT_EQ((*r.state)["type"].as_int(), 2);
}

TEST(Palette, alt_f9_after_f4_exchanges_the_recorded_colours_not_the_shown_ones) {
  constexpr int64_t k_swapped_9 = 0x153F15;
  // Colour 9 is marked by a press; the first walk exchanges it, F4 shows the standard palette
  // again, and the second walk exchanges the recorded value back.
  RunResult r = run_script(after_title() + click(500, 300) + "key Alt+F9\nwait 100ms\nkey Esc\nwait 100ms\n" +
                           "key F4\nwait 100ms\nstate shown.json\nkey Alt+F9\nwait 100ms\nstate again.json\n" +
                           "key Esc\nwait 100ms\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Json shown = state_named(r, "shown.json");
  EXPECT_EQ(shown["palette"][9].as_int64(), k_standard[9]);
  EXPECT_EQ(shown["c_array"][9].as_int64(), k_swapped_9);
  const Json again = state_named(r, "again.json");
  EXPECT_EQ(again["palette"][9].as_int64(), k_standard[9]);
  EXPECT_EQ(again["c_array"][9].as_int64(), k_standard[9]);
}

}  // namespace
}  // namespace e2e
