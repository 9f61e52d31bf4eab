// Drawing presses in the workspace: figures and their limits, mirrored lines, flood fill, fill
// masks, clear mode, the note, focus moves and a golden drawing session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Scripts that start with after_title() drive the program through keys and clicks, and the run is
// judged by pixels or colour counts in its last screenshot, by the globals in its state, or by its
// list of sounds. The expected numbers rest on the start-up values that a new run begins with:
// focus point (369, 242), current colour 9, border colour 15 and the lined rectangle as the tool.
// Setup steps stand before the press they are meant for, since a press uses the tool, colour and
// focus point of that moment.
struct Probe {
  int x, y;
  int index;
};

// The probes pair points that the figure must paint (9) with points just beside or inside it that
// must stay 0, so a figure that is too large or wrongly filled fails as well as a missing one.
struct FigureCase {
  const char* what;
  std::string setup;  // after the title
  int press_x, press_y;
  std::vector<Probe> probes;
};

// Offsets from the focus point decide every probe. A press at (500, 300) is (131, 58) away from
// (369, 242), so its mirror is (238, 184). At (631, 439) the y offset 197 is cut to 193, giving
// row 435, and its mirror to -192, giving row 50. For the lines, (619, 232) gives (250, -10);
// swapped, the 250 becomes a vertical offset cut to 197, which ends at rows 439 and 45. The probe
// at (494, 237) is the middle of the first line.
TEST(DrawingPress, figures_are_centred_on_the_focus_point_and_kept_within_the_limits) {
  const FigureCase cases[] = {
      {"rectangle: the press point and its mirror are the corners", tool(Tool::lined_rectangle), 500, 300,
       {{500, 300, 9}, {238, 184, 9}, {500, 184, 9}, {238, 300, 9}, {300, 250, 0}, {501, 300, 0}}},
      {"rectangle at the area's corner: y limited to 193 and -192", tool(Tool::lined_rectangle), 631, 439,
       {{107, 50, 9}, {631, 435, 9}, {107, 300, 9}, {631, 436, 0}, {300, 49, 0}}},
      {"rectangle at the top edge: y1 -193, y2 194", tool(Tool::lined_rectangle), 400, 46,
       {{400, 49, 9}, {338, 436, 9}, {400, 48, 0}, {338, 437, 0}}},
      {"ellipse inscribed in the same box", tool(Tool::lined_ellipse), 500, 300,
       {{500, 242, 9}, {238, 242, 9}, {369, 184, 9}, {369, 300, 9}, {500, 300, 0}, {400, 250, 0}}},
      {"filled rectangle", tool(Tool::filled_rectangle), 500, 300, {{400, 260, 9}, {500, 300, 9}, {501, 301, 0}}},
      {"solid ellipse", tool(Tool::solid_ellipse), 500, 300, {{369, 242, 9}, {450, 250, 9}, {495, 297, 0}}},
      {"eight lines to the focus point, x1 limited to 197 for the swapped four", tool(Tool::lines), 619, 232,
       {{619, 232, 9}, {119, 232, 9}, {619, 252, 9}, {119, 252, 9},
        {359, 439, 9}, {379, 439, 9}, {359, 45, 9}, {379, 45, 9}, {494, 237, 9}}},
      {"one line with mirror mode off", tool(Tool::lines) + "key F6\nwait idle\n", 619, 232,
       {{619, 232, 9}, {494, 237, 9}, {119, 232, 0}, {359, 439, 0}}},
      {"a moved focus point takes the limits along: the figure crosses the frame",
       click(600, 242, "right") + tool(Tool::lined_rectangle), 500, 300, {{635, 300, 9}, {635, 184, 9}, {500, 300, 9}}},
  };
  for (const FigureCase& c : cases) {
    RunResult r = run_script(after_title() + c.setup + click(c.press_x, c.press_y));
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    ASSERT_TRUE(r.screenshot) << c.what;
    for (const Probe& p : c.probes) {
      EXPECT_EQ(r.screenshot->pixel(p.x, p.y), p.index) << c.what << " at " << p.x << "," << p.y;
    }
    ASSERT_TRUE(r.state);
    // The press marks the colour it drew with, here the start-up colour 9, since none of the
    // setups picks another.
    EXPECT_EQ((*r.state)["color_used"][9].as_int(), 1) << c.what;
  }
}

TEST(DrawingPress, a_held_button_repeats_the_figure_on_every_pass_leaving_a_trail) {
  // The 50 ms wait gives the program time to draw at the first place before the mouse moves. The
  // second place is (111, 48) from the focus point, so its mirror is (258, 194), and the first
  // rectangle's corners must still be there.
  RunResult r = run_script(after_title() + "move 500 300\npress left\nwait 50ms\nmove 480 290\nwait idle\n"
                           "release left\nwait idle\n");
  ASSERT_TRUE(r.screenshot);
  EXPECT_EQ(r.screenshot->pixel(500, 300), 9);
  EXPECT_EQ(r.screenshot->pixel(238, 184), 9);
  EXPECT_EQ(r.screenshot->pixel(480, 290), 9);
  EXPECT_EQ(r.screenshot->pixel(258, 194), 9);
}

TEST(DrawingPress, tools_that_draw_nothing_leave_the_drawing_area_untouched) {
  const std::pair<const char*, std::string> cases[] = {
      {"tool 7 from g", "key g\nwait idle\n"},
      {"tool -1 from a miss in the tool column", click(54, 70)},
      {"the text tool, nothing typed yet", tool(Tool::text)},
  };
  for (const auto& [what, setup] : cases) {
    RunResult r = run_script(after_title() + setup + click(500, 300));
    ASSERT_TRUE(r.screenshot) << what;
    // The inclusive bounds are the area's interior without its white frame. The focus cross is
    // light red (12), so it does not disturb a count of colour 9.
    EXPECT_EQ(r.screenshot->count(9, 107, 46, 631, 439), 0) << what;
    // The common steps still run: the colour is marked as used.
    EXPECT_EQ((*r.state)["color_used"][9].as_int(), 1) << what;
  }
}

TEST(FloodFill, fills_the_area_up_to_the_border_colour_in_draw_color) {
  // The whole drawing area: the focus cross is no boundary, the white frame is.
  RunResult all = run_script(after_title() + pick(4) + "key f\nwait idle\n" + click(200, 100));
  ASSERT_TRUE(all.screenshot);
  // The interior is columns 107 to 631 and rows 46 to 439. An exact count also proves that the
  // dots of the cross were painted over.
  EXPECT_EQ(all.screenshot->count(4, 107, 46, 631, 439), 525 * 394);
  EXPECT_EQ(all.screenshot->pixel(k_area_left, k_area_top), 15);
  EXPECT_EQ((*all.state)["type"].as_int(), code(Tool::flood_fill));  // the tool stays current after use

  // Inside a white rectangle only.
  RunResult boxed = run_script(after_title() + pick(15) + click(450, 300) + pick(4) +
                               "key f\nwait idle\n" + click(400, 250));
  ASSERT_TRUE(boxed.screenshot);
  // The white press at (450, 300) is (81, 58) from the focus point, so the outline runs from (288,
  // 184) to (450, 300) and encloses 161 by 115 pixels. The same count over the whole area, next,
  // shows that nothing leaked out.
  EXPECT_EQ(boxed.screenshot->count(4, 289, 185, 449, 299), 161 * 115);
  EXPECT_EQ(boxed.screenshot->count(4, 107, 46, 631, 439), 161 * 115);
  EXPECT_EQ(boxed.screenshot->pixel(200, 100), 0);
}

TEST(FloodFill, before_any_pick_fills_with_colour_0_and_marks_the_colour_current_before) {
  RunResult r = run_script(after_title() + "key f\nwait idle\n" + click(200, 100));
  ASSERT_TRUE(r.screenshot);
  EXPECT_EQ(r.screenshot->count(12, 107, 46, 631, 439), 0);  // the cross dots are filled over
  const Json& st = *r.state;
  // The press marks the current colour, 9, before the fill makes draw_color, still 0, current.
  // That order is why entry 9 is set and entry 0 is not.
  EXPECT_EQ(st["color_used"][9].as_int(), 1);
  EXPECT_EQ(st["color_used"][0].as_int(), 0);
  EXPECT_EQ(st["current_color"].as_int(), 0);
}

TEST(FillMask, with_fill_on_filled_figures_and_fills_go_through_the_still_empty_mask) {
  // No pattern has been made yet, so mask ipick is all zero: nothing is painted.
  RunResult masked = run_script(after_title() + "key Alt+F6\nwait idle\n" + tool(Tool::filled_rectangle) + click(500, 300) +
                                pick(4) + "key f\nwait idle\n" + click(200, 100));
  ASSERT_TRUE(masked.screenshot);
  EXPECT_EQ(masked.screenshot->count(9, 107, 46, 631, 439), 0);
  EXPECT_EQ(masked.screenshot->count(4, 107, 46, 631, 439), 0);
  EXPECT_TRUE((*masked.state)["fillmask"].is_null());  // solid again after each figure

  // Switched off again, the same press fills solid.
  RunResult solid = run_script(after_title() + "key Alt+F6\nwait idle\nkey Alt+F6\nwait idle\n" +
                               tool(Tool::filled_rectangle) + click(500, 300));
  ASSERT_TRUE(solid.screenshot);
  // The point lies well inside the rectangle, so only a solid fill paints it; an outline alone
  // would leave it 0.
  EXPECT_EQ(solid.screenshot->pixel(400, 260), 9);
}

TEST(ClearMode, a_press_clears_the_drawing_area_and_its_frame) {
  // The first click draws a rectangle so that there is something to clear. The second must only
  // clear: a figure drawn by it would break the full count of colour 0, which takes in the frame,
  // one pixel wider on each side than the interior.
  RunResult r = run_script(after_title() + click(500, 300) + "key F9\nwait idle\n" + click(400, 300));
  ASSERT_TRUE(r.screenshot);
  EXPECT_EQ(r.screenshot->count(0, k_area_left, k_area_top, k_area_right, k_area_bottom), 527 * 396);
  EXPECT_EQ(r.screenshot->pixel(105, 45), 0);
  EXPECT_EQ(r.screenshot->pixel(98, 100), 15);  // the tool column's frame is not touched
  EXPECT_EQ((*r.state)["current_color"].as_int(), 9);
  EXPECT_EQ((*r.state)["oldcolor"].as_int(), 9);

  // With colour 0 current, clear mode picks a random visible colour and makes it current.
  RunResult black = run_script(after_title() + pick(0) + "key F9\nwait idle\n" + click(400, 300));
  ASSERT_TRUE(black.state);
  const int oldcolor = (*black.state)["oldcolor"].as_int();
  // The choice is random, so only its range can be tested, together with both globals agreeing on
  // it.
  EXPECT_GE(oldcolor, 1);
  EXPECT_LE(oldcolor, 15);
  EXPECT_EQ((*black.state)["current_color"].as_int(), oldcolor);
}

TEST(SoundOn, each_press_plays_a_note_pitched_by_the_colour) {
  RunResult r = run_script(after_title() + "key F8\nwait idle\n" + click(500, 300));
  ASSERT_EQ(r.status, 0) << r.err;
  int notes = 0;
  for (const AudioEntry& a : r.audio) {
    // Silent entries and sounds of 200 ms or less are not counted as notes.
    if (a.hz > 0 && a.ms > 200) {
      ++notes;
      EXPECT_GE(a.hz, 200 * 9 - 1);  // 200 x colour 9, plus up to 1999
      EXPECT_LE(a.hz, 200 * 9 + 2000);
    }
  }
  // The number of notes is left open upwards, because a button still down on the next pass repeats
  // its press.
  EXPECT_GE(notes, 1);
}

TEST(FocusPoint, a_right_press_moves_it_adds_a_cross_and_sounds_the_wrapped_product) {
  RunResult r = run_script(after_title() + click(250, 100, "right"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ((*r.state)["MX"].as_int(), 250);
  EXPECT_EQ((*r.state)["MY"].as_int(), 100);
  ASSERT_TRUE(r.screenshot);
  EXPECT_NEAR(r.screenshot->count(12, 250, 46, 250, 439), 394 / 16, 2);
  EXPECT_NEAR(r.screenshot->count(12, 369, 46, 369, 439), 394 / 16, 2);  // the old one stays
  // 250 x 100 = 25000 fits 16 bits: divisor 1193180 / 25000 = 47.
  bool heard = false;
  // The divisor is a whole number, so the pitch is about 25387 Hz and not 25000; the comparison
  // has to use the rounded divisor.
  for (const AudioEntry& a : r.audio) heard = heard || std::abs(a.hz - 1193180.0 / 47) < 1;
  EXPECT_TRUE(heard);

  // The first drawing after the move is centred on the new point.
  RunResult drawn = run_script(after_title() + click(250, 100, "right") + click(300, 150));
  ASSERT_TRUE(drawn.screenshot);
  // The press is (50, 50) from the new focus point, which puts the mirror at (200, 50). Around the
  // old point it would have been at (438, 334).
  EXPECT_EQ(drawn.screenshot->pixel(300, 150), 9);
  EXPECT_EQ(drawn.screenshot->pixel(200, 50), 9);
}

TEST(FocusPoint, a_right_press_on_the_frame_or_outside_the_area_does_not_move_it) {
  // Columns 106 and 632 and row 45 are the first ones beyond the interior, so these presses test
  // the limits to the pixel.
  for (const auto& [x, y] : {std::pair{106, 200}, std::pair{632, 200}, std::pair{300, 45}}) {
    RunResult r = run_script(after_title() + click(x, y, "right"));
    ASSERT_TRUE(r.state);
    EXPECT_EQ((*r.state)["MX"].as_int(), 369) << x << "," << y;
    EXPECT_EQ((*r.state)["MY"].as_int(), 242) << x << "," << y;
  }
}

// A small session: a filled background, figures in several colours, mirrored lines, a moved
// focus point.
std::string drawing_session() {
  // The background fill has to come first: it stops only at the border colour, 15, and would paint
  // over figures in other colours. The press in colour 13 still uses the lines tool. The last move
  // puts the mouse in a fixed place, which also fixes the readout in the picture.
  return after_title() + pick(1) + "key f\nwait idle\n" + click(120, 60) + pick(14) + tool(Tool::lined_ellipse) +
         click(560, 330) + pick(10) + tool(Tool::lined_rectangle) + click(480, 300) + pick(12) + tool(Tool::solid_ellipse) + click(420, 280) +
         pick(11) + tool(Tool::lines) + click(520, 120) + pick(13) + click(540, 260) +
         click(250, 380, "right") + pick(15) + tool(Tool::filled_rectangle) + click(280, 400) + "move 450 200\nwait idle\n";
}

TEST(DrawingSession, matches_its_golden_image) {
  RunResult r = run_script(drawing_session());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.screenshot);
  EXPECT_TRUE(compare_golden("workspace_drawing_session", *r.screenshot));
}

}  // namespace
}  // namespace e2e
