// Brush painting: the five stamps at three sizes, the mirror images around the focus point and
// their four-image case, a stamp on every pass of a held button, stamps beyond the drawing area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using brush::choose;
using brush::expected_stamp;
using brush::Pixels;
using brush::pixels_of;

// The brush tool with mirror mode off: one image per stamp.
const std::string k_brush_alone = "key p\nwait idle\nkey F6\nwait idle\n";

// The filled circle is the library's; what it must be: inside its box, symmetric, the disc of
// radius s - 1 covered, nothing beyond s + 1, the four extreme points on it.
void expect_circle(const Pixels& got, int x, int y, int s, const std::string& what) {
  for (const auto& [px, py] : got) {
    const int dx = px - x, dy = py - y;
    EXPECT_TRUE(dx >= -s && dx <= s && dy >= -s && dy <= s) << what << " outside the box: " << px << "," << py;
    EXPECT_LE(dx * dx + dy * dy, (s + 1) * (s + 1)) << what << " at " << px << "," << py;
    EXPECT_TRUE(got.count({x - dx, y + dy}) && got.count({x + dx, y - dy})) << what << " not symmetric at " << px << "," << py;
  }
  for (int dy = -s; dy <= s; ++dy)
    for (int dx = -s; dx <= s; ++dx)
      if (dx * dx + dy * dy <= (s - 1) * (s - 1)) {
        EXPECT_TRUE(got.count({x + dx, y + dy})) << what << " hole at " << dx << "," << dy;
      }
  for (const auto& [dx, dy] : {std::pair{s, 0}, {-s, 0}, {0, s}, {0, -s}}) {
    EXPECT_TRUE(got.count({x + dx, y + dy})) << what << " misses " << dx << "," << dy;
  }
}

TEST(BrushStamps, each_shape_at_sizes_1_10_and_20_covers_exactly_its_pixels) {
  // One run per size: the five brushes side by side, each chosen through the dialog.
  const int y = 120;
  for (const int size : {1, 10, 20}) {
    std::string script = after_title() + k_brush_alone;
    for (int shape = 1; shape <= 5; ++shape) {
      script += choose(shape, shape == 1 ? size - 10 : 0) + click(60 + 100 * shape, y);
    }
    RunResult r = run_script(script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ((*r.state)["bsize"].as_int(), size);
    for (int shape = 1; shape <= 5; ++shape) {
      const int x = 60 + 100 * shape;
      const std::string what = "shape " + std::to_string(shape) + " size " + std::to_string(size);
      const Pixels got = pixels_of(*r.screenshot, k_start_color, x - 30, y - 30, x + 30, y + 30);
      if (shape == 4) {
        expect_circle(got, x, y, size, what);
      } else {
        EXPECT_EQ(got, expected_stamp(shape, x, y, size)) << what;
      }
    }
    // The square at 1 is 3 by 3, at 20 it is 41 by 41.
    const int side = 2 * size + 1;
    EXPECT_EQ(r.screenshot->count(k_start_color, 560 - size, y - size, 560 + size, y + size), side * side) << size;
  }
}

TEST(BrushStamps, the_slash_at_size_10_is_three_lines_one_pixel_apart) {
  // Around the focus point itself: logical (0, 0) is physical (369, 242).
  RunResult r = run_script(after_title() + k_brush_alone + choose(2) + click(369, 242));
  ASSERT_TRUE(r.screenshot) << r.err;
  const Pixels got = pixels_of(*r.screenshot, k_start_color, 340, 210, 400, 270);
  Pixels want;
  for (int i = 0; i < 3; ++i)  // (-10,-10)-(10,10), (-9,-10)-(11,10), (-8,-10)-(12,10)
    for (int k = 0; k <= 20; ++k) want.insert({369 - 10 + i + k, 242 - 10 + k});
  EXPECT_EQ(got, want);
}

struct MirrorCase {
  const char* what;
  int dx, dy;                               // the press, relative to the focus point
  std::vector<std::pair<int, int>> images;  // in the order they are drawn
};

TEST(BrushMirror, a_stamp_lands_at_its_eight_images_or_four_past_197) {
  const MirrorCase cases[] = {
      {"eight images of (50, 20)", 50, 20,
       {{50, 20}, {-50, -20}, {50, -20}, {-50, 20}, {20, 50}, {-20, -50}, {20, -50}, {-20, 50}}},
      {"eight still at 197", 197, 20,
       {{197, 20}, {-197, -20}, {197, -20}, {-197, 20}, {20, 197}, {-20, -197}, {20, -197}, {-20, 197}}},
      {"four at 198", 198, 20, {{198, 20}, {-198, -20}, {198, -20}, {-198, 20}}},
      {"four at -198", -198, 20, {{-198, 20}, {198, -20}, {-198, -20}, {198, 20}}},
  };
  for (const MirrorCase& c : cases) {
    RunResult r = run_script(after_title() + "key p\nwait idle\n" + click(369 + c.dx, 242 + c.dy));
    ASSERT_TRUE(r.screenshot) << c.what << r.err;
    Pixels want;
    for (const auto& [x, y] : c.images) {
      const Pixels star = expected_stamp(1, 369 + x, 242 + y, 10);
      want.insert(star.begin(), star.end());
    }
    // Everything between the top strip and the frame's bottom edge, frame included.
    EXPECT_EQ(pixels_of(*r.screenshot, k_start_color, 106, 37, 639, 440), want) << c.what;
  }
}

TEST(BrushPainting, a_held_button_stamps_on_every_pass_even_when_the_mouse_stands_still) {
  // Held still with the star; the brush becomes the square while the button stays down, and
  // the square appears without a single move.
  const std::string script = after_title() + k_brush_alone + "move 150 100\npress left\nwait 100ms\n" +
                             brush::k_open + "key Down\nwait 30ms\nkey Enter\nwait 300ms\nscreenshot held.png\n"
                             "release left\nwait idle\n";
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot held = shot_of(r, "held.png");
  EXPECT_EQ(held.count(k_start_color, 130, 80, 170, 120), 21 * 21);
  EXPECT_EQ((*r.state)["bshape"].as_int(), 5);

  // And a moving press leaves a trail, one stamp per position.
  RunResult trail = run_script(after_title() + k_brush_alone + "move 150 100\npress left\nwait 50ms\n"
                               "move 160 100\nwait 50ms\nmove 170 100\nwait 50ms\nrelease left\nwait idle\n");
  ASSERT_TRUE(trail.screenshot);
  for (const int x : {150, 160, 170}) {
    EXPECT_EQ(pixels_of(*trail.screenshot, k_start_color, x - 3, 97, x + 3, 103), expected_stamp(1, x, 100, 10)) << x;
  }
}

TEST(BrushPainting, images_may_land_outside_the_drawing_area_up_to_the_screen_edge) {
  // The focus point near the bottom: the image below it lands in the colour bar.
  const std::string square = "key p\nwait idle\n" + choose(5);
  RunResult bar = run_script(after_title() + click(400, 420, "right") + square + "screenshot before.png\n" +
                             click(400, 380));
  ASSERT_TRUE(bar.screenshot) << bar.err;
  EXPECT_NE(shot_of(bar, "before.png").pixel(400, 465), k_start_color);
  EXPECT_EQ(bar.screenshot->count(k_start_color, 390, 450, 410, 470), 21 * 21);  // logical (0, 40)

  // Near the right edge the library clips at the screen: logical (20, 0) is x 630..650.
  RunResult edge = run_script(after_title() + click(620, 242, "right") + square + click(600, 242));
  ASSERT_EQ(edge.status, 0) << edge.err;
  EXPECT_EQ(edge.screenshot->count(k_start_color, 630, 232, 639, 252), 10 * 21);
  EXPECT_EQ(edge.screenshot->count(k_start_color, 590, 232, 610, 252), 21 * 21);  // the press itself
}

TEST(BrushPainting, the_tool_column_button_selects_the_brush_too) {
  RunResult r = run_script(after_title() + tool(Tool::brush) + click(419, 262));
  ASSERT_TRUE(r.screenshot) << r.err;
  EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::brush));
  EXPECT_EQ(r.screenshot->pixel(419, 262), k_start_color);
  EXPECT_EQ(r.screenshot->pixel(389, 292), k_start_color);  // the image at (20, 50)
}

}  // namespace
}  // namespace e2e
