// Passes of the main loop: what a focus move, a border pick and Del restore of the line style,
// when the cursor comes back after a drawing press, a held right button, the first readout.
#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {
namespace {

// The Right arrow makes the line style 0x0002; a focus move and a border pick go back to the
// saved solid style, while Del's clearing puts back the style it found.
TEST(LineStyle, focus_moves_and_border_picks_return_to_the_saved_style_but_del_keeps_the_current) {
  RunResult r = run_script(after_title() + "key Right\nwait idle\n" + click(300, 200, "right") +
                           "state moved.json\nkey Right\nwait idle\n" + click(368, 455, "right") +
                           "state framed.json\nscreenshot framed.png\nkey Right\nwait idle\n" +
                           "key Del\nwait idle\nstate cleared.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(state_of(r, "moved.json")["linestyle"].as_int(), 0xFFFF);
  EXPECT_EQ(state_of(r, "framed.json")["linestyle"].as_int(), 0xFFFF);
  EXPECT_EQ(state_of(r, "cleared.json")["linestyle"].as_int(), 0x0002);
  // The new frame is solid in the border colour along all four sides.
  std::optional<Screenshot> framed = r.read_screenshot("framed.png");
  ASSERT_TRUE(framed);
  EXPECT_EQ(framed->count(4, k_area_left, k_area_top, k_area_right, k_area_top), 527);
  EXPECT_EQ(framed->count(4, k_area_left, k_area_bottom, k_area_right, k_area_bottom), 527);
  EXPECT_EQ(framed->count(4, k_area_left, k_area_top, k_area_left, k_area_bottom), 396);
  EXPECT_EQ(framed->count(4, k_area_right, k_area_top, k_area_right, k_area_bottom), 396);
  // Del frames the area in the border colour, solid, and crosses it once at the start point.
  ASSERT_TRUE(r.screenshot);
  EXPECT_EQ(r.screenshot->count(4, k_area_left, k_area_top, k_area_right, k_area_top), 527);
  EXPECT_EQ(r.screenshot->count(12, 300, 46, 300, 439), 0);
  EXPECT_NEAR(r.screenshot->count(12, 369, 46, 369, 439), 394 / 16, 2);
}

// A drawing press ends with the tool column as the conditional-off area: the cursor vanishes
// there and a mouse move shows it again only at x 106 or more and y 50 or more.
TEST(Cursor, after_a_drawing_press_it_hides_over_the_tool_column_until_a_move_below_the_strip) {
  RunResult r = run_script(after_title() + click(500, 300) + "move 50 300\nwait idle\nstate column.json\n" +
                           "move 300 49\nwait idle\nstate strip.json\n" +
                           "move 300 50\nwait idle\nstate area.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(state_of(r, "column.json")["cursor_shown"].boolean);
  EXPECT_FALSE(state_of(r, "strip.json")["cursor_shown"].boolean);
  EXPECT_TRUE(state_of(r, "area.json")["cursor_shown"].boolean);
}

// Without a press first, no conditional-off area is set: the column does not hide the cursor.
TEST(Cursor, before_any_drawing_press_the_tool_column_does_not_hide_it) {
  RunResult r = run_script(after_title() + "move 50 300\nwait idle\n");
  ASSERT_TRUE(r.state);
  EXPECT_TRUE((*r.state)["cursor_shown"].boolean);
}

TEST(FocusPoint, a_held_right_button_moves_it_on_every_pass_leaving_a_cross_at_each_stop) {
  RunResult r = run_script(after_title() + "move 300 200\npress right\nwait 300ms\nmove 320 210\n"
                           "wait 300ms\nmove 340 220\nwait 300ms\nrelease right\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ((*r.state)["MX"].as_int(), 340);
  EXPECT_EQ((*r.state)["MY"].as_int(), 220);
  ASSERT_TRUE(r.screenshot);
  for (int x : {300, 320, 340, 369}) {
    EXPECT_NEAR(r.screenshot->count(12, x, 46, x, 439), 394 / 16, 2) << x;
  }
  // One note per pass: 300 x 200 = 60000 wraps to -5536, 320 x 210 = 67200 to 1664 Hz.
  int notes_at_1664 = 0;
  for (const AudioEntry& a : r.audio) notes_at_1664 += a.hz > 1663 && a.hz < 1666;
  EXPECT_GE(notes_at_1664, 2);
}

// h and v start at 0 and the mouse never stands there, so the first pass prints the readout.
TEST(Readout, the_first_pass_prints_it_without_any_mouse_move) {
  RunResult r = run_script(after_title());
  ASSERT_TRUE(r.screenshot);
  EXPECT_GT(r.screenshot->count(9, 168, 448, 271, 463), 0);
}

}  // namespace
}  // namespace e2e
