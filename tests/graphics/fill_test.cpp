// Flood fill: the region, the mask, the boundary colour and termination.
#include "support.h"

namespace gfx_test {
namespace {

using namespace platform;

class FloodFill : public Graphics {
 protected:
  // A frame of `border` around (x1,y1)-(x2,y2) on a screen of `background`.
  void framed(int x1, int y1, int x2, int y2, uint8_t border, uint8_t background = 0) {
    fill_screen(background);
    for (int x = x1; x <= x2; ++x) g().fb.row(y1)[x] = g().fb.row(y2)[x] = border;
    for (int y = y1; y <= y2; ++y) g().fb.row(y)[x1] = g().fb.row(y)[x2] = border;
  }
};

TEST_F(FloodFill, solid_fill_paints_the_framed_region_and_nothing_else) {
  framed(106, 45, 632, 440, 4);
  g().fb.row(200)[300] = 9;  // an island of another colour is part of the region
  _setcolor(2);
  uint64_t written = pixels_written([] { EXPECT_NE(_floodfill(200, 100, 4), 0); });
  for (int y = 0; y < k_screen_height; ++y)
    for (int x = 0; x < k_screen_width; ++x) {
      bool inside = x > 106 && x < 632 && y > 45 && y < 440;
      bool frame = !inside && x >= 106 && x <= 632 && y >= 45 && y <= 440;
      ASSERT_EQ(at(x, y), inside ? 2 : frame ? 4 : 0) << x << "," << y;
    }
  EXPECT_EQ(written, 525u * 394u);
}

TEST_F(FloodFill, masked_fill_paints_only_the_mask_bits_in_physical_coordinates) {
  const uint8_t stripes[8] = {0xF0, 0x00, 0x81, 0x00, 0xFF, 0x00, 0x18, 0x00};
  framed(10, 10, 60, 50, 4, 7);
  _setfillmask(stripes);
  _setvieworg(5, 3);
  _setcolor(1);
  uint64_t written = pixels_written([] { _floodfill(20, 20, 4); });
  uint64_t painted = 0;
  for (int y = 11; y < 50; ++y)
    for (int x = 11; x < 60; ++x) {
      bool bit = (stripes[y % 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(at(x, y), bit ? 1 : 7) << x << "," << y;
      painted += bit;
    }
  EXPECT_EQ(written, painted);
  EXPECT_EQ(at(5, 5), 7);
}

TEST_F(FloodFill, fill_in_the_region_colour_or_the_boundary_colour_terminates_and_covers_the_region) {
  const uint8_t sparse[8] = {0x80, 0, 0, 0, 0x08, 0, 0, 0};
  struct Case {
    uint8_t color;
    const uint8_t* mask;
  } cases[] = {{7, nullptr}, {7, sparse}, {4, sparse}, {4, nullptr}};
  for (const Case& c : cases) {
    framed(0, 0, 639, 479, 4, 7);  // the region already has the fill colour
    _setfillmask(c.mask);
    _setcolor(c.color);
    _floodfill(320, 240, 4);
    // painting in the boundary colour through a sparse mask must not cut the region short:
    // the far corner gets its mask bit too
    if (c.mask == sparse) {
      EXPECT_EQ(at(636, 476), c.color);
      EXPECT_EQ(at(637, 476), 7);
    } else {
      EXPECT_EQ(at(638, 478), c.color);
    }
  }
}

TEST_F(FloodFill, region_is_four_connected) {
  fill_screen(0);
  // a diagonal staircase of the boundary colour closes the corner for a 4-connected fill
  for (int i = 0; i < 100; ++i) g().fb.row(i)[99 - i] = 4;
  _setcolor(2);
  _floodfill(0, 0, 4);
  EXPECT_EQ(at(0, 0), 2);
  EXPECT_EQ(at(98, 0), 2);
  EXPECT_EQ(at(99, 1), 0);
  EXPECT_EQ(at(300, 300), 0);
}

TEST_F(FloodFill, start_on_the_boundary_or_off_the_screen_paints_nothing) {
  framed(10, 10, 60, 50, 4);
  _setcolor(2);
  EXPECT_EQ(pixels_written([] { EXPECT_EQ(_floodfill(10, 10, 4), 0); }), 0u);
  EXPECT_EQ(pixels_written([] { EXPECT_EQ(_floodfill(-1, 20, 4), 0); }), 0u);
  EXPECT_EQ(pixels_written([] { EXPECT_EQ(_floodfill(20, 480, 4), 0); }), 0u);
  _setvieworg(600, 0);
  EXPECT_EQ(pixels_written([] { EXPECT_EQ(_floodfill(40, 5, 4), 0); }), 0u);
  EXPECT_EQ(pixels_of(2).size(), 0u);
}

TEST_F(FloodFill, boundary_index_out_of_range_acts_as_15) {
  for (int16_t boundary : {16, -1, 255, 32767, -32768}) {
    framed(10, 10, 60, 50, 15);
    _setcolor(2);
    _floodfill(20, 20, boundary);
    EXPECT_EQ(at(20, 20), 2) << boundary;
    EXPECT_EQ(at(5, 5), 0) << boundary;
  }
}

}  // namespace
}  // namespace gfx_test
