// The arc, pie and square spiral tools seen from outside: the three presses with their guides on
// a saved background, the refused box, Esc in each stage, the beeps, and the turned squares.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The focus point at its start, and the colours of the guides and of the figure.
constexpr int k_mx = k_home_x, k_my = k_home_y;
constexpr int k_box = 7, k_start_mark = 12, k_figure = 9;

// A short left press at (x, y); the pause lets the tool draw before the next event.
std::string click(int x, int y) { return "click left " + at(x, y) + "\nwait idle\n"; }

// The tool chosen by its key after `setup`, and started by a press in the drawing area (a press
// it discards).
std::string arc_tool(const char* key = "Ctrl+F2", const std::string& setup = "") {
  return after_title() + setup + "key " + key + "\nwait idle\n" + click(400, 300);
}

struct Bounds {
  int x1 = 10000, y1 = 10000, x2 = -1, y2 = -1;
  bool operator==(const Bounds&) const = default;
  friend std::ostream& operator<<(std::ostream& o, const Bounds& b) {
    return o << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
  }
};

// The bounding box of the pixels of `index` inside the drawing area's frame.
Bounds bounds_of(const Screenshot& s, int index) {
  Bounds b;
  for (int y = k_area_top + 1; y < k_area_bottom; ++y)
    for (int x = k_area_left + 1; x < k_area_right; ++x)
      if (s.pixel(x, y) == index) b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
  return b;
}

// ---- the box --------------------------------------------------------------------------------

TEST(ArcTool, the_box_is_centred_on_the_focus_point_whichever_quadrant_the_press_is_in) {
  const int offsets[][2] = {{100, 50}, {-100, 50}, {-100, -50}, {100, -50}};
  std::vector<Screenshot> boxes;
  for (const auto& d : offsets) {
    RunResult r = run_script(arc_tool() + click(k_mx + d[0], k_my + d[1]) + "screenshot box.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    boxes.push_back(shot_of(r, "box.png"));
    // The dotted rectangle and ellipse of the guides span exactly the box.
    EXPECT_EQ(bounds_of(boxes.back(), k_box), (Bounds{269, 192, 469, 292})) << d[0] << "," << d[1];
    EXPECT_EQ((*r.state)["linestyle"].as_int(), 0x0004);  // the guides' style, until the end
  }
  for (size_t i = 1; i < boxes.size(); ++i) EXPECT_EQ(differing(boxes[0], boxes[i], 107, 46, 631, 439), 0) << i;
}

TEST(ArcTool, a_box_whose_image_needs_50000_bytes_is_refused_silently_and_the_next_press_sets_it) {
  // dx 112, dy 215: 431 rows of 4 planes x 29 bytes and the header, exactly 50000 bytes. The press
  // lies in the colour bar: presses anywhere on the screen count.
  RunResult r = run_script(arc_tool() + "screenshot before.png\n" + click(481, 457) + "screenshot refused.png\n" +
                           click(k_mx + 100, k_my + 50) + "screenshot box.png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(differing(shot_of(r, "before.png"), shot_of(r, "refused.png")), 0);
  EXPECT_EQ(beeps(r.audio, 440) + count_warbles(r.audio), 0);  // no sound for the refusal
  EXPECT_EQ(bounds_of(shot_of(r, "box.png"), k_box), (Bounds{269, 192, 469, 292}));
}

// ---- the figure -----------------------------------------------------------------------------

TEST(ArcTool, arc_and_pie_replace_the_guides_and_a_start_point_outside_the_box_keeps_its_marker) {
  // Box 100 x 50 around the focus point; start ray to the right, past the box; end ray upwards.
  const std::string presses = click(k_mx + 100, k_my + 50) + click(k_mx + 150, k_my) + click(k_mx, k_my - 100);
  for (const char* key : {"Ctrl+F2", "Ctrl+F3"}) {
    const bool pie = std::string(key) == "Ctrl+F3";
    // The user's own line style gives way to the saved one when the tool ends.
    RunResult r = run_script(arc_tool(key, "key Right\nwait idle\n") + "screenshot before.png\n" + presses +
                             "key Esc\nwait idle\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const Screenshot& s = *r.screenshot;
    const Screenshot before = shot_of(r, "before.png");
    EXPECT_EQ(s.count(k_box, 107, 46, 631, 439), 0) << key;
    // The star and the start ray's part outside the box stay; inside the box they are gone (the
    // focus cross's dots there have the marker's colour too).
    for (auto [x, y] : std::vector<std::pair<int, int>>{{519, 242}, {520, 242}, {518, 242}, {519, 241}, {519, 243}})
      EXPECT_EQ(s.pixel(x, y), k_start_mark) << key << " star at " << x << "," << y;
    EXPECT_GT(s.count(k_start_mark, 470, 242, 517, 242), 0) << key;
    int new_inside = 0;
    for (int y = 192; y <= 292; ++y)
      for (int x = 269; x <= 469; ++x) new_inside += s.pixel(x, y) == k_start_mark && before.pixel(x, y) != k_start_mark;
    EXPECT_EQ(new_inside, 0) << key;
    // The figure in the colour current before the tool, in the upper right quarter of the box.
    Bounds figure = bounds_of(s, k_figure);
    EXPECT_GE(figure.x1, k_mx) << key;
    EXPECT_LE(figure.x2, 469) << key;
    EXPECT_GE(figure.y1, 192) << key;
    EXPECT_LE(figure.y2, k_my) << key;
    if (pie) {
      EXPECT_EQ(s.pixel(k_mx + 40, k_my - 20), k_figure);  // filled
      EXPECT_EQ(s.count(k_figure, 269, 192, 469, 292), s.count(k_figure, k_mx, 192, 469, k_my));
    } else {
      // drawn while the guides' dotted style is still selected: one pixel in sixteen
      EXPECT_GT(s.count(k_figure, k_mx, 192, 469, k_my), 0);
      EXPECT_LT(s.count(k_figure, k_mx, 192, 469, k_my), 20);
    }
    const Json& st = *r.state;
    EXPECT_EQ(st["linestyle"].as_int(), 0xFFFF) << key;
    EXPECT_EQ(st["current_color"].as_int(), k_figure) << key;
  }
}

// ---- Esc and other keys ----------------------------------------------------------------------

TEST(ArcTool, esc_in_each_stage_ends_the_tool_and_restores_the_screen_exactly) {
  struct Case {
    const char* stage;
    std::string presses;
    int last_x, last_y;  // where the mouse ends
  } cases[] = {
      {"before the box", "", 400, 300},
      {"after the box", click(k_mx + 100, k_my + 50), k_mx + 100, k_my + 50},
      {"after a start point inside the box", click(k_mx + 100, k_my + 50) + click(k_mx + 30, k_my - 20), k_mx + 30,
       k_my - 20},
      // 679 pixels wide, past the screen's right edge: what is on the screen is put back
      {"after a box past the screen's edge", click(30, 200), 30, 200},
  };
  for (const Case& c : cases) {
    // Both runs end with tool 1 and the mouse at the same place, so whole screens compare.
    RunResult tool = run_script(arc_tool() + c.presses + "key Esc\nwait idle\nkey r\nwait idle\n");
    RunResult never = run_script(after_title() + "move " + at(c.last_x, c.last_y) + "\nwait idle\n");
    ASSERT_EQ(tool.status, 0) << c.stage << tool.err;
    ASSERT_TRUE(tool.screenshot && never.screenshot) << c.stage;
    EXPECT_EQ(differing(*tool.screenshot, *never.screenshot), 0) << c.stage;
    EXPECT_EQ((*tool.state)["linestyle"].as_int(), 0xFFFF) << c.stage;
    EXPECT_EQ((*tool.state)["current_color"].as_int(), k_figure) << c.stage;
    EXPECT_EQ(beeps(tool.audio, 440), 0) << c.stage;
  }
}

TEST(ArcTool, other_keys_beep_at_440_hz_once_per_character_and_right_presses_do_not_count) {
  // "a" is one character, F7 two (0 and its scan code). A right press neither counts nor moves the
  // focus point; the box still comes with the next left press.
  RunResult r = run_script(arc_tool() + "key a\nwait idle\nkey F7\nwait idle\nclick right 300 300\nwait idle\n" +
                           click(k_mx + 100, k_my + 50) + "state during.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(beeps(r.audio, 440), 3);
  for (size_t i = 0; i + 1 < r.audio.size(); ++i) {
    if (r.audio[i].hz > 435 && r.audio[i].hz < 445) {
      EXPECT_EQ(r.audio[i + 1].hz, 0.0);
      EXPECT_NEAR(r.audio[i + 1].ms - r.audio[i].ms, 2 * 54.9, 55.0);  // two ticks, the first may be short
    }
  }
  EXPECT_EQ(bounds_of(*r.screenshot, k_box), (Bounds{269, 192, 469, 292}));
  Json during = state_of(r, "during.json");
  EXPECT_EQ(during["type"].as_int(), code(Tool::arc));
  EXPECT_EQ(during["MX"].as_int(), k_mx);
  EXPECT_EQ(count_warbles(r.audio), 0);
}

// ---- the square spiral ------------------------------------------------------------------------

TEST(Spiral, a_held_press_draws_a_turned_square_on_every_pass) {
  // At (100, 0) from the focus point: the diamond (100,0), (0,100), (-100,0), (0,-100); moved to
  // (60, 30) with the button still down: the square (60,30), (-30,60), (-60,-30), (30,-60).
  RunResult r = run_script(after_title() + "key Alt+F8\nwait idle\nmove " + at(k_mx + 100, k_my) +
                           "\npress left\nwait 50ms\nscreenshot one.png\nmove " + at(k_mx + 60, k_my + 30) +
                           "\nwait 50ms\nrelease left\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  struct Probe {
    int dx, dy;
  };
  const Probe diamond[] = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}, {50, 50}, {-50, 50}, {-50, -50}, {50, -50}};
  const Probe square[] = {{60, 30}, {-30, 60}, {-60, -30}, {30, -60}, {15, 45}, {-45, 15}, {-15, -45}, {45, -15}};
  Screenshot one = shot_of(r, "one.png");
  for (const Probe& p : diamond) {
    EXPECT_EQ(one.pixel(k_mx + p.dx, k_my + p.dy), k_figure) << p.dx << "," << p.dy;
    EXPECT_EQ(r.screenshot->pixel(k_mx + p.dx, k_my + p.dy), k_figure) << p.dx << "," << p.dy;
  }
  EXPECT_EQ(one.pixel(k_mx + 100, k_my + 1), 0);  // lines of one pixel
  for (const Probe& p : square) EXPECT_EQ(r.screenshot->pixel(k_mx + p.dx, k_my + p.dy), k_figure) << p.dx << "," << p.dy;
  EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::spiral));
}

}  // namespace
}  // namespace e2e
