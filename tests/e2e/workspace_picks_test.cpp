// Presses outside the drawing area: colour and border picks in the colour bar, tool column hits
// and misses with the shape box preview, the top strip and the Patterns box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct PickCase {
  int x;
  int picked;  // the stored index, unchecked
  int shown;   // what the library shows for it
};

TEST(ColorBar, a_left_press_picks_the_drawing_colour_by_x_alone) {
  const PickCase cases[] = {
      {285, 0, 0},  {260, 0, 0},  {296, 0, 0},  {297, 1, 1},   {318, 1, 1},   {319, 2, 2},
      {620, 15, 15}, {630, 16, 15}, {150, -5, 15}, {10, -12, 15}, {460, 8, 8},
  };
  for (const PickCase& c : cases) {
    RunResult r = run_script(after_title() + click(c.x, 455));
    ASSERT_EQ(r.status, 0) << c.x << r.err;
    const Json& st = *r.state;
    EXPECT_EQ(st["draw_color"].as_int(), c.picked) << c.x;
    EXPECT_EQ(st["current_color"].as_int(), c.shown) << c.x;
    const Screenshot& s = *r.screenshot;
    EXPECT_EQ(s.count(c.shown, 111, 449, 133, 469), 23 * 21) << c.x;  // the drawing-colour box
    if (c.picked == 8) {
      // Dark grey icons on dark grey buttons get white outlines.
      EXPECT_EQ(s.pixel(30, 165), 8);
      EXPECT_EQ(s.pixel(20, 156), 15);
      EXPECT_EQ(s.pixel(76, 167), 8);
    } else {
      EXPECT_EQ(s.pixel(30, 165), c.shown) << c.x;
      EXPECT_EQ(s.pixel(76, 167), c.shown) << c.x;
    }
    EXPECT_EQ(s.count(c.shown, 140, 449, 160, 469), c.shown == 1 ? 21 * 21 : 0) << c.x;
  }
}

TEST(ColorBar, a_right_press_picks_the_border_and_redraws_the_frame_in_it) {
  const PickCase cases[] = {{368, 4, 4}, {285, 0, 0}, {630, 16, 15}, {150, -5, 15}};
  for (const PickCase& c : cases) {
    RunResult r = run_script(after_title() + click(c.x, 455, "right"));
    ASSERT_EQ(r.status, 0) << c.x << r.err;
    const Json& st = *r.state;
    EXPECT_EQ(st["border"].as_int(), c.picked) << c.x;
    // draw_color, still 0, is made current afterwards.
    EXPECT_EQ(st["current_color"].as_int(), 0) << c.x;
    const Screenshot& s = *r.screenshot;
    EXPECT_EQ(s.count(c.shown, 140, 449, 160, 469), 21 * 21) << c.x;
    EXPECT_EQ(s.pixel(k_area_left, k_area_top), c.shown) << c.x;
    EXPECT_EQ(s.pixel(k_area_right, k_area_bottom), c.shown) << c.x;
    EXPECT_EQ(s.pixel(400, 440), c.shown) << c.x;
  }
}

TEST(ColorBar, flood_fill_stops_at_a_picked_border_colour) {
  // A red rectangle becomes the boundary once red is the border colour.
  RunResult r = run_script(after_title() + click(280 + 22 * 4, 455) + click(450, 300) +
                           click(280 + 22 * 4, 455, "right") + click(280 + 22 * 2, 455) +
                           "key f\nwait idle\n" + click(400, 250));
  ASSERT_TRUE(r.screenshot);
  EXPECT_EQ(r.screenshot->count(2, 289, 185, 449, 299), 161 * 115);
  EXPECT_EQ(r.screenshot->pixel(200, 100), 0);
}

struct ColumnCase {
  int x, y;
  const char* button;
  Tool type;
};

TEST(ToolColumn, a_press_sets_the_tool_of_the_button_hit_or_minus_1) {
  const ColumnCase cases[] = {
      {30, 70, "left", Tool::lined_rectangle},    {70, 70, "left", Tool::lined_ellipse},    {30, 120, "left", Tool::lines},  {70, 120, "left", Tool::text},
      {30, 160, "left", Tool::filled_rectangle},   {70, 160, "left", Tool::solid_ellipse},   {70, 210, "left", Tool::brush}, {70, 70, "right", Tool::lined_ellipse},
      {30, 141, "left", Tool::lines},   // row 2's hit area reaches its bottom outline row
      {70, 141, "right", Tool::text},
      {11, 70, "left", Tool::lined_rectangle},    {52, 92, "left", Tool::lined_rectangle},
      {10, 70, "left", Tool::none},   {53, 70, "left", Tool::none},  {54, 70, "left", Tool::none},  {30, 50, "left", Tool::none},
      {30, 93, "left", Tool::none},   {30, 95, "left", Tool::none},  {96, 120, "left", Tool::none}, {30, 189, "left", Tool::none},
      {70, 237, "left", Tool::none},  {30, 250, "left", Tool::none}, {30, 299, "right", Tool::none}, {30, 47, "left", Tool::none},
      // Below y 300 the column is not tested; above y 45 is the top strip.
      {30, 320, "left", Tool::lined_rectangle},   {50, 40, "left", Tool::lined_rectangle},   {50, 20, "left", Tool::lined_rectangle},
  };
  for (const ColumnCase& c : cases) {
    RunResult r = run_script(after_title() + click(c.x, c.y, c.button));
    ASSERT_EQ(r.status, 0) << c.x << "," << c.y << r.err;
    EXPECT_EQ((*r.state)["type"].as_int(), code(c.type)) << c.x << "," << c.y << " " << c.button;
  }
}

TEST(ToolColumn, the_shape_box_previews_the_tool_and_empties_on_a_miss) {
  const auto shot_after = [](const std::string& presses) {
    RunResult r = run_script(after_title() + presses);
    EXPECT_TRUE(r.screenshot);
    return *r.screenshot;
  };
  const Screenshot miss = shot_after(click(54, 70));
  EXPECT_EQ(miss.count(8, 13, 426, 54, 467), 42 * 42);
  EXPECT_EQ(miss.pixel(12, 425), 7);

  const Screenshot ellipse = shot_after(click(70, 70));
  EXPECT_GT(ellipse.count(15, 17, 440, 17, 453), 0);
  EXPECT_EQ(ellipse.pixel(17, 430), 8);

  // The brush preview is the brush button's image with its two background columns.
  const Screenshot brush = shot_after(click(70, 210));
  for (int y = 0; y < 44; ++y) {
    for (int x = 0; x < 43; ++x) {
      ASSERT_EQ(brush.pixel(12 + x, 425 + y), brush.pixel(54 + x, 194 + y)) << x << "," << y;
    }
  }
  EXPECT_EQ(brush.pixel(55, 440), 7);  // the box's right outline column stays

  // Filled previews are drawn in the drawing colour.
  const Screenshot filled = shot_after(click(280 + 22 * 4, 455) + click(30, 160));
  EXPECT_EQ(filled.count(4, 17, 430, 50, 463), 34 * 34);

  // The quit preview: a red "?" under a white "Quit"; declining goes back to the tool before.
  RunResult quit = run_script(after_title() + click(70, 70) + "click left 30 210\nwait idle\n" +
                              "screenshot prompt.png\nkey n\nwait idle\n");
  ASSERT_EQ(quit.status, 0) << quit.err;
  EXPECT_EQ((*quit.state)["type"].as_int(), code(Tool::lined_ellipse));
  EXPECT_EQ((*quit.state)["esc_flag"].as_int(), 0);
  std::optional<Screenshot> prompt = quit.read_screenshot("prompt.png");
  ASSERT_TRUE(prompt);
  EXPECT_GT(prompt->count(12, 13, 426, 54, 467), 0);
  EXPECT_GT(prompt->count(15, 13, 426, 54, 467), 0);
  EXPECT_GT(quit.screenshot->count(15, 17, 440, 17, 453), 0);  // the ellipse preview again
  EXPECT_EQ(quit.screenshot->pixel(202, 202), 0);  // the prompt is gone
}

TEST(TopStrip, presses_outside_the_drawing_area_change_nothing_yet) {
  const RunResult base = run_script(after_title() + "move 500 300\nwait idle\n");
  ASSERT_TRUE(base.screenshot);
  // Colors and the borders are labels only; Patterns answers the left button only (its editor
  // has scenarios of its own). (Fonts, Sizes and Vectors open their dialogs.)
  for (const auto& [x, y, button] : {std::tuple{500, 20, "left"}, std::tuple{225, 20, "left"},
                                     std::tuple{50, 20, "right"}}) {
    RunResult r = run_script(after_title() + click(x, y, button) + "move 500 300\nwait idle\n");
    ASSERT_TRUE(r.screenshot) << x;
    EXPECT_EQ(r.screenshot->indices, base.screenshot->indices) << x << "," << y;
    EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::lined_rectangle)) << x;
  }
}

// The readout's cells: row 29, column 22 onwards, 13 cells wide.
std::vector<uint8_t> readout(const Screenshot& s) {
  std::vector<uint8_t> cells;
  for (int y = 448; y <= 463; ++y) {
    for (int x = 168; x < 168 + 13 * 8; ++x) cells.push_back(static_cast<uint8_t>(s.pixel(x, y)));
  }
  return cells;
}

TEST(Readout, shows_the_mouse_relative_to_the_focus_point_with_y_up) {
  // (131, -58) both times: the same offset from two different focus points.
  RunResult home = run_script(after_title() + "move 500 300\nwait idle\n");
  RunResult moved = run_script(after_title() + click(250, 100, "right") + "move 381 158\nwait idle\n");
  RunResult other = run_script(after_title() + "move 500 301\nwait idle\n");
  ASSERT_TRUE(home.screenshot && moved.screenshot && other.screenshot);
  EXPECT_GT(home.screenshot->count(9, 168, 448, 271, 463), 0);
  EXPECT_EQ(readout(*home.screenshot), readout(*moved.screenshot));
  EXPECT_NE(readout(*home.screenshot), readout(*other.screenshot));

  // A longer readout is erased before a shorter one is printed.
  RunResult direct = run_script(after_title() + "move 369 242\nwait idle\n");
  RunResult via = run_script(after_title() + "move 110 470\nwait idle\nmove 369 242\nwait idle\n");
  ASSERT_TRUE(direct.screenshot && via.screenshot);
  EXPECT_EQ(readout(*direct.screenshot), readout(*via.screenshot));
}

}  // namespace
}  // namespace e2e
