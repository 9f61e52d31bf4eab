// The arrow cursor: shape, hot spot and clipping at the screen edges.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/present/cursor.h"

namespace platform::present {
namespace {

// Draws the arrow on a uniform grey frame and checks its pixels at known offsets from the hot
// spot, or how many pixels it touched. changed() counts whatever is no longer grey, which works
// because the arrow is drawn in black and white only.
constexpr uint32_t k_grey = 0xFF808080;
constexpr uint32_t k_black = 0xFF000000;
constexpr uint32_t k_white = 0xFFFFFFFF;

struct Frame {
  std::vector<uint32_t> px = std::vector<uint32_t>(static_cast<size_t>(k_screen_width) * k_screen_height, k_grey);
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * k_screen_width + x]; }
  int changed() const {
    int n = 0;
    for (uint32_t p : px) n += p != k_grey;
    return n;
  }
};

TEST(ArrowCursor, arrow_has_its_tip_at_the_hot_spot_a_black_outline_and_white_inside) {
  Frame f;
  draw_cursor(f.px, 100, 50);
  EXPECT_EQ(f.at(100, 50), k_black);   // the tip
  EXPECT_EQ(f.at(99, 50), k_grey);
  EXPECT_EQ(f.at(100, 49), k_grey);
  EXPECT_EQ(f.at(101, 50), k_grey);
  EXPECT_EQ(f.at(101, 52), k_white);
  EXPECT_EQ(f.at(100, 60), k_black);   // the left edge runs straight down
  EXPECT_EQ(f.at(110, 60), k_black);   // the widest row reaches column 10
  // Nothing outside the 11x16 box.
  int inside = 0;
  for (int y = 50; y < 66; ++y)
    for (int x = 100; x < 111; ++x) inside += f.at(x, y) != k_grey;
  EXPECT_EQ(inside, f.changed());
  EXPECT_GT(inside, 60);
}

TEST(ArrowCursor, arrow_is_clipped_at_every_screen_edge) {
  Frame whole;
  // Far from every edge, this gives the pixel count of an uncut arrow.
  draw_cursor(whole.px, 300, 200);
  int full = whole.changed();

  Frame corner;
  // With the hot spot on the last pixel, only the tip is on screen.
  draw_cursor(corner.px, 639, 479);
  EXPECT_EQ(corner.changed(), 1);
  EXPECT_EQ(corner.at(639, 479), k_black);

  Frame above_left;
  // The screen's corner pixel falls on column 4, row 8 of the arrow, so its upper and left parts
  // are cut.
  draw_cursor(above_left.px, -4, -8);
  EXPECT_GT(above_left.changed(), 0);
  EXPECT_LT(above_left.changed(), full);

  Frame gone;
  // The arrow spans columns -20 to -10 and starts below the last row, so nothing may be written.
  draw_cursor(gone.px, -20, 600);
  EXPECT_EQ(gone.changed(), 0);
}

}  // namespace
}  // namespace platform::present
