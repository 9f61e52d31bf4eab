// Lines, rectangles, ellipses, arcs and pies: exact pixel sets against simple references, line
// styles, clipping and the cost of far-off figures.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "support.h"

namespace gfx_test {
namespace {

using namespace platform;

// ---- references -------------------------------------------------------------------------------

// The pixels of a line in order: one per step of the longer axis, the other coordinate the one
// nearest the exact line (halves rounded away from the start).
std::vector<Pixel> ref_line(int x0, int y0, int x1, int y1) {
  int64_t dx = x1 - x0, dy = y1 - y0;
  int64_t n = std::max(std::abs(dx), std::abs(dy));
  std::vector<Pixel> out;
  for (int64_t i = 0; i <= n; ++i) {
    if (n == 0) {
      out.push_back({x0, y0});
      break;
    }
    auto nearest = [&](int64_t d) {  // round(i * |d| / n), halves up, with the sign of d
      int64_t a = (2 * i * std::abs(d) + n) / (2 * n);
      return d < 0 ? -a : a;
    };
    out.push_back({static_cast<int>(x0 + nearest(dx)), static_cast<int>(y0 + nearest(dy))});
  }
  return out;
}

PixelSet as_set(const std::vector<Pixel>& v) { return PixelSet(v.begin(), v.end()); }

PixelSet ref_rect(int x1, int y1, int x2, int y2, bool filled) {
  PixelSet s;
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
      if (filled || x == x1 || x == x2 || y == y1 || y == y2) s.insert({x, y});
  return s;
}

// The ellipse through the outer edges of the box, sampled at pixel centres; the middle row spans
// the box and every row keeps its centre column(s), so the figure always touches its box.
struct RefEllipse {
  int x1, y1, x2, y2;
  int64_t w, h;
  RefEllipse(int a, int b, int c, int d)
      : x1(std::min(a, c)), y1(std::min(b, d)), x2(std::max(a, c)), y2(std::max(b, d)), w(x2 - x1 + 1), h(y2 - y1 + 1) {}

  bool in(int x, int y) const {
    if (x < x1 || x > x2 || y < y1 || y > y2) return false;
    int64_t X = 2 * x - x1 - x2, Y = 2 * y - y1 - y2;
    if (std::abs(Y) <= 1) return true;  // middle row(s)
    if (std::abs(X) <= 1) return true;  // centre column(s)
    return X * X * h * h + Y * Y * w * w <= w * w * h * h;
  }
  bool on_outline(int x, int y) const {
    return in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
  }
  PixelSet set(bool filled) const {
    PixelSet s;
    for (int y = std::max(y1, -1); y <= std::min(y2, k_screen_height); ++y)
      for (int x = std::max(x1, -1); x <= std::min(x2, k_screen_width); ++x)
        if (filled ? in(x, y) : on_outline(x, y)) s.insert({x, y});
    return s;
  }
};

class Figures : public Graphics {};

// ---- lines ------------------------------------------------------------------------------------

TEST_F(Figures, lineto_draws_the_nearest_pixels_and_moves_the_position) {
  _moveto(10, 20);
  _lineto(30, 27);
  EXPECT_EQ(pixels_of(15), as_set(ref_line(10, 20, 30, 27)));
  xycoord p = _getcurrentposition();
  EXPECT_EQ(p.xcoord, 30);
  EXPECT_EQ(p.ycoord, 27);
}

TEST_F(Figures, line_style_runs_msb_first_from_each_line_start) {
  _setlinestyle(0xF0F0);
  for (int line = 0; line < 2; ++line) {  // the second line starts its pattern afresh
    _moveto(0, static_cast<int16_t>(10 + line));
    _lineto(40, static_cast<int16_t>(10 + line));
    for (int x = 0; x <= 40; ++x) EXPECT_EQ(at(x, 10 + line), ((x % 16) < 4 || ((x % 16) >= 8 && (x % 16) < 12)) ? 15 : 0) << x;
  }
}

TEST_F(Figures, dashed_diagonal_line_keeps_its_pattern_along_the_line) {
  _setlinestyle(0xC000);  // two pixels on, fourteen off
  _moveto(5, 5);
  _lineto(100, 60);
  std::vector<Pixel> ref = ref_line(5, 5, 100, 60);
  PixelSet expected;
  for (size_t i = 0; i < ref.size(); ++i)
    if (i % 16 < 2) expected.insert(ref[i]);
  EXPECT_EQ(pixels_of(15), expected);
}

TEST_F(Figures, lines_clip_at_the_screen_edges_without_changing_their_pixels) {
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{-500, -300, 900, 700}, {-32768, 100, 32767, 300}, {320, -32768, 330, 32767},
               {-32768, -32768, 32767, 32767}, {700, 10, -50, 470}, {-10, -10, -10, 500}};
  _setlinestyle(0xFF00);
  for (const Case& c : cases) {
    fill_screen(0);
    _moveto(static_cast<int16_t>(c.x0), static_cast<int16_t>(c.y0));
    uint64_t written = pixels_written([&] { _lineto(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1)); });
    std::vector<Pixel> ref = ref_line(c.x0, c.y0, c.x1, c.y1);
    PixelSet expected;
    for (size_t i = 0; i < ref.size(); ++i)
      if (i % 16 < 8) expected.insert(ref[i]);
    PixelSet got = pixels_of(15);
    EXPECT_EQ(got, visible(expected)) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_EQ(written, got.size());
  }
}

// Every octant, lengths about the style's period of 16, and starts clipped off the left and
// top edges (the pattern then begins part way): the pixels the style lets through, each counted.
TEST_F(Figures, styled_lines_of_every_octant_and_length_draw_and_count_the_pixels_of_their_style) {
  const int directions[][2] = {{7, 3}, {3, 7}, {-3, 7}, {-7, 3}, {-7, -3}, {-3, -7}, {3, -7}, {7, -3}};
  const int lengths[] = {0, 1, 5, 15, 16, 17, 31, 33, 200};
  const uint16_t styles[] = {0xFFFF, 0xF0F0, 0x8001, 0x1234, 0x0000};
  struct Start {
    int x, y;
  } starts[] = {{320, 240}, {-37, 200}, {300, -45}};
  for (uint16_t style : styles)
    for (const auto& d : directions)
      for (int length : lengths)
        for (Start start : starts) {
          // the far end `length` steps along the major axis
          const int major = std::max(std::abs(d[0]), std::abs(d[1]));
          const int x1 = start.x + d[0] * length / major, y1 = start.y + d[1] * length / major;
          fill_screen(0);
          _setlinestyle(style);
          _moveto(static_cast<int16_t>(start.x), static_cast<int16_t>(start.y));
          const uint64_t written = pixels_written([&] { _lineto(static_cast<int16_t>(x1), static_cast<int16_t>(y1)); });
          const std::vector<Pixel> ref = ref_line(start.x, start.y, x1, y1);
          PixelSet expected;
          for (size_t i = 0; i < ref.size(); ++i)
            if ((style >> (15 - i % 16)) & 1) expected.insert(ref[i]);
          const PixelSet got = pixels_of(15);
          ASSERT_EQ(got, visible(expected)) << start.x << "," << start.y << " to " << x1 << "," << y1 << " style " << style;
          ASSERT_EQ(written, got.size()) << start.x << "," << start.y << " to " << x1 << "," << y1 << " style " << style;
        }
}

// ---- property test ----------------------------------------------------------------------------

TEST_F(Figures, random_figures_cover_exactly_their_pixels_each_once) {
  std::mt19937 rng(1990);
  auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto s = [](int v) { return static_cast<int16_t>(v); };
  for (int n = 0; n < 1000; ++n) {
    fill_screen(0);
    int kind = n % 5;
    int x1 = coord(-60, 700), y1 = coord(-60, 540);
    int size = n % 7 == 0 ? 3 : 300;  // a share of tiny and degenerate figures
    int x2 = x1 + coord(-size, size), y2 = y1 + coord(-size, size);
    if (kind == 0) _moveto(s(x1), s(y1));
    uint64_t written = pixels_written([&] {
      if (kind == 0) _lineto(s(x2), s(y2));
      if (kind == 1 || kind == 2) _rectangle(kind == 1 ? _GBORDER : _GFILLINTERIOR, s(x1), s(y1), s(x2), s(y2));
      if (kind == 3 || kind == 4) _ellipse(kind == 3 ? _GBORDER : _GFILLINTERIOR, s(x1), s(y1), s(x2), s(y2));
    });
    // every expected on-screen pixel is set, and nothing else is
    RefEllipse e(x1, y1, x2, y2);
    auto expected = [&](int x, int y) {
      if (kind == 1) return x == e.x1 || x == e.x2 || y == e.y1 || y == e.y2;
      if (kind == 2) return true;
      return kind == 3 ? e.on_outline(x, y) : e.in(x, y);
    };
    size_t count = 0;
    bool exact = true;
    if (kind == 0) {
      for (Pixel p : visible(as_set(ref_line(x1, y1, x2, y2)))) {
        ++count;
        exact = exact && at(p.first, p.second) == 15;
      }
    } else {
      for (int y = std::max(e.y1, 0); y <= std::min(e.y2, k_screen_height - 1); ++y)
        for (int x = std::max(e.x1, 0); x <= std::min(e.x2, k_screen_width - 1); ++x) {
          bool want = expected(x, y);
          count += want;
          exact = exact && (at(x, y) == 15) == want;
        }
    }
    size_t set = g().fb.pixels.size() - std::count(g().fb.pixels.begin(), g().fb.pixels.end(), 0);
    ASSERT_TRUE(exact && set == count) << "figure " << n << " kind " << kind << " (" << x1 << "," << y1 << ")-(" << x2
                                       << "," << y2 << ")";
    ASSERT_EQ(written, count) << "figure " << n << " wrote a pixel twice";
  }
}

// ---- rectangles and ellipses ------------------------------------------------------------------

// A filled row is written in stores of up to 32 bytes, aligned in the middle and overlapping at
// the ends: every length at every alignment covers its pixels and not one beside them.
TEST_F(Figures, filled_rows_of_every_length_and_alignment_cover_exactly_their_pixels) {
  _setcolor(9);
  fill_screen(3);
  for (int n = 1; n <= 100; ++n)
    for (int x = 200; x < 264; ++x) {
      _rectangle(_GFILLINTERIOR, static_cast<int16_t>(x), 7, static_cast<int16_t>(x + n - 1), 7);
      // rows 6 to 8 as one run: row 7's pixels x..x+n-1 are 9, the rest 3
      const uint8_t* rows = g().fb.row(6);
      const uint8_t* end = rows + 3 * k_screen_width;
      const uint8_t* first = std::find(rows, end, 9);
      ASSERT_TRUE(first == g().fb.row(7) + x && std::count(rows, end, 9) == n &&
                  std::count(rows, end, 3) == 3 * k_screen_width - n)
          << n << " pixels from x " << x;
      std::fill(g().fb.row(7), g().fb.row(7) + k_screen_width, 3);
    }
}

TEST_F(Figures, rectangle_outline_style_runs_clockwise_from_the_top_left) {
  _setlinestyle(0x8000);  // one pixel in sixteen
  _rectangle(_GBORDER, 30, 25, 10, 10);  // corners in any order
  // the outline's walk: top left to right, right side down, bottom right to left, left side up
  std::vector<Pixel> walk;
  for (int x = 10; x <= 30; ++x) walk.push_back({x, 10});
  for (int y = 11; y <= 25; ++y) walk.push_back({30, y});
  for (int x = 29; x >= 10; --x) walk.push_back({x, 25});
  for (int y = 24; y >= 11; --y) walk.push_back({10, y});
  PixelSet expected;
  for (size_t i = 0; i < walk.size(); i += 16) expected.insert(walk[i]);
  EXPECT_EQ(pixels_of(15), expected);
}

TEST_F(Figures, degenerate_boxes_draw_lines_and_points) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{50, 50, 50, 50}, {50, 50, 80, 50}, {50, 50, 50, 90}, {50, 50, 51, 90}, {50, 50, 90, 51}};
  for (const Case& c : cases) {
    for (int16_t control : {_GBORDER, _GFILLINTERIOR}) {
      fill_screen(0);
      uint64_t written = pixels_written([&] {
        _ellipse(control, static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
                 static_cast<int16_t>(c.y2));
      });
      EXPECT_EQ(pixels_of(15), ref_rect(c.x1, c.y1, c.x2, c.y2, true)) << c.x2 << "," << c.y2;
      EXPECT_EQ(written, pixels_of(15).size());
      fill_screen(0);
      _rectangle(control, static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
                 static_cast<int16_t>(c.y2));
      EXPECT_EQ(pixels_of(15), ref_rect(c.x1, c.y1, c.x2, c.y2, true));
    }
  }
}

TEST_F(Figures, ellipse_is_symmetric_and_touches_its_box) {
  for (int w : {1, 2, 3, 8, 9, 40, 41, 200}) {
    for (int h : {1, 2, 5, 6, 33, 120}) {
      fill_screen(0);
      _ellipse(_GBORDER, 100, 100, static_cast<int16_t>(100 + w - 1), static_cast<int16_t>(100 + h - 1));
      PixelSet s = pixels_of(15);
      int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
      for (auto [x, y] : s) {
        minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
        EXPECT_TRUE(s.count({200 + w - 1 - x, y}) && s.count({x, 200 + h - 1 - y})) << w << "x" << h;
      }
      EXPECT_EQ(minx, 100);
      EXPECT_EQ(maxx, 100 + w - 1);
      EXPECT_EQ(miny, 100);
      EXPECT_EQ(maxy, 100 + h - 1);
    }
  }
}

TEST_F(Figures, styled_ellipse_gives_each_outline_pixel_one_position) {
  _setlinestyle(0x8000);
  uint64_t styled = pixels_written([] { _ellipse(_GBORDER, 100, 100, 300, 240); });
  size_t outline = RefEllipse(100, 100, 300, 240).set(false).size();
  EXPECT_EQ(styled, (outline + 15) / 16);
  EXPECT_EQ(pixels_of(15).size(), styled);
}

TEST_F(Figures, filled_figures_paint_through_the_mask_in_physical_coordinates) {
  const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  _setfillmask(checker);
  _setvieworg(3, 5);  // the mask stays anchored to the screen, not to the view
  fill_screen(2);
  _rectangle(_GFILLINTERIOR, 0, 0, 20, 20);
  _ellipse(_GFILLINTERIOR, 40, 0, 80, 30);
  PixelSet figure = ref_rect(3, 5, 23, 25, true);
  PixelSet ellipse = RefEllipse(43, 5, 83, 35).set(true);
  figure.insert(ellipse.begin(), ellipse.end());
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      bool painted = figure.count({x, y}) && ((x + y) % 2 == 0);
      EXPECT_EQ(at(x, y), painted ? 15 : 2) << x << "," << y;
    }
  uint8_t back[8] = {};
  EXPECT_EQ(_getfillmask(back), back);
  EXPECT_EQ(back[1], 0x55);
  _setfillmask(nullptr);
  EXPECT_EQ(_getfillmask(back), nullptr);
}

TEST_F(Figures, figures_far_off_screen_cost_no_more_than_one_filling_it) {
  _setvieworg(369, 242);
  uint64_t t0 = machine_->clock.now_ns;
  _rectangle(_GFILLINTERIOR, -369, -242, 270, 237);  // the whole screen
  uint64_t screen_cost = machine_->clock.now_ns - t0;
  fill_screen(0);
  struct Case {
    int16_t control, x1, y1, x2, y2;
  } cases[] = {{_GBORDER, -32768, -32768, 32767, 32767}, {_GFILLINTERIOR, -32768, -32768, 32767, 32767},
               {_GBORDER, 20000, 20000, 32767, 32767},   {_GFILLINTERIOR, -32768, 5000, -20000, 32767},
               {_GBORDER, -32768, -100, 32767, 100}};
  for (const Case& c : cases) {
    for (bool ellipse : {false, true}) {
      uint64_t before = machine_->clock.now_ns;
      if (ellipse) {
        _ellipse(c.control, c.x1, c.y1, c.x2, c.y2);
      } else {
        _rectangle(c.control, c.x1, c.y1, c.x2, c.y2);
      }
      EXPECT_LE(machine_->clock.now_ns - before, screen_cost);
    }
  }
  // the wide flat outline crosses the screen: its visible part is exact
  fill_screen(0);
  _setlinestyle(0xFFFF);
  _ellipse(_GBORDER, -32768, -100, 32767, 100);
  RefEllipse e(-32768 + 369, 142, 32767 + 369, 342);
  EXPECT_EQ(pixels_of(15), visible(e.set(false)));
}

// A tall outline with one half wholly off the screen walks only the visible rows of the other.
TEST_F(Figures, outline_with_one_half_off_the_screen_draws_the_other_exactly) {
  struct Box {
    int x1, y1, x2, y2;
  } boxes[] = {{0, -1000, 600, 300}, {20, 200, 630, 1500}, {-40, -20000, 600, 400}, {5, 100, 300, 30000}};
  for (const Box& b : boxes) {
    fill_screen(0);
    _ellipse(_GBORDER, static_cast<int16_t>(b.x1), static_cast<int16_t>(b.y1), static_cast<int16_t>(b.x2),
             static_cast<int16_t>(b.y2));
    EXPECT_EQ(pixels_of(15), visible(RefEllipse(b.x1, b.y1, b.x2, b.y2).set(false))) << b.y1 << " to " << b.y2;
  }
}

// ---- arcs and pies ----------------------------------------------------------------------------

// The circle in (100,100)-(200,200) has its centre at (150,150).
TEST_F(Figures, arc_runs_counter_clockwise_from_start_ray_to_end_ray) {
  PixelSet outline = RefEllipse(100, 100, 200, 200).set(false);
  struct Case {
    int16_t x3, y3, x4, y4;
    bool (*in)(int x, int y);
  } cases[] = {
      {300, 150, 150, 0, [](int x, int y) { return x >= 150 && y <= 150; }},   // right to top
      {150, 0, 300, 150, [](int x, int y) { return x <= 150 || y >= 150; }},   // top round to right
      {0, 150, 300, 150, [](int, int y) { return y >= 150; }},                 // left to right: lower half
      {160, 150, 170, 150, [](int, int) { return true; }},                     // same ray: whole ellipse
  };
  for (const Case& c : cases) {
    fill_screen(0);
    uint64_t written = pixels_written([&] { _arc(100, 100, 200, 200, c.x3, c.y3, c.x4, c.y4); });
    PixelSet expected;
    for (auto [x, y] : outline)
      if (c.in(x, y)) expected.insert({x, y});
    EXPECT_EQ(pixels_of(15), expected) << c.x3 << "," << c.y3 << " -> " << c.x4 << "," << c.y4;
    EXPECT_EQ(written, expected.size());
  }
}

TEST_F(Figures, styled_arc_starts_its_pattern_at_the_start_ray) {
  _setlinestyle(0x8000);
  _arc(100, 100, 200, 200, 0, 150, 300, 150);  // from the left point, down and round to the right
  EXPECT_EQ(at(100, 150), 15);                // the first pixel carries the pattern's first bit
  size_t lower = 0;
  for (auto [x, y] : RefEllipse(100, 100, 200, 200).set(false)) lower += y >= 150;
  EXPECT_EQ(pixels_of(15).size(), (lower + 15) / 16);
}

TEST_F(Figures, filled_pie_is_the_wedge_of_the_filled_ellipse) {
  _pie(_GFILLINTERIOR, 100, 100, 200, 200, 300, 150, 150, 0);
  PixelSet expected;
  for (auto [x, y] : RefEllipse(100, 100, 200, 200).set(true))
    if (x >= 150 && y <= 150) expected.insert({x, y});
  EXPECT_EQ(pixels_of(15), expected);
}

TEST_F(Figures, pie_border_is_the_arc_and_both_radii_each_pixel_once) {
  uint64_t written = pixels_written([] { _pie(_GBORDER, 100, 100, 200, 200, 300, 150, 150, 0); });
  PixelSet expected;
  for (auto [x, y] : RefEllipse(100, 100, 200, 200).set(false))
    if (x >= 150 && y <= 150) expected.insert({x, y});
  for (int i = 0; i <= 50; ++i) {
    expected.insert({150 + i, 150});
    expected.insert({150, 150 - i});
  }
  EXPECT_EQ(pixels_of(15), expected);
  EXPECT_EQ(written, expected.size());
}

// A start or end point at the centre gives no direction, and a start equal to the end gives no
// gap: both draw the whole figure. Opposite rays through the centre split it in halves.
TEST_F(Figures, arc_and_pie_with_a_ray_through_the_centre_or_start_equal_to_end) {
  PixelSet outline = RefEllipse(100, 100, 200, 200).set(false);
  PixelSet filled = RefEllipse(100, 100, 200, 200).set(true);
  struct Case {
    const char* what;
    int16_t x3, y3, x4, y4;
    bool (*in)(int x, int y);
  } cases[] = {
      {"start at the centre", 150, 150, 300, 150, [](int, int) { return true; }},
      {"end at the centre", 150, 0, 150, 150, [](int, int) { return true; }},
      {"start equal to end", 180, 120, 180, 120, [](int, int) { return true; }},
      {"right to left through the centre: upper half", 300, 150, 0, 150, [](int, int y) { return y <= 150; }},
      {"top to bottom through the centre: left half", 150, 0, 150, 300, [](int x, int) { return x <= 150; }},
  };
  for (const Case& c : cases) {
    fill_screen(0);
    uint64_t written = pixels_written([&] { _arc(100, 100, 200, 200, c.x3, c.y3, c.x4, c.y4); });
    PixelSet expected;
    for (auto [x, y] : outline)
      if (c.in(x, y)) expected.insert({x, y});
    EXPECT_EQ(pixels_of(15), expected) << "arc, " << c.what;
    EXPECT_EQ(written, expected.size()) << "arc, " << c.what;

    fill_screen(0);
    written = pixels_written([&] { _pie(_GFILLINTERIOR, 100, 100, 200, 200, c.x3, c.y3, c.x4, c.y4); });
    expected.clear();
    for (auto [x, y] : filled)
      if (c.in(x, y)) expected.insert({x, y});
    EXPECT_EQ(pixels_of(15), expected) << "pie, " << c.what;
    EXPECT_EQ(written, expected.size()) << "pie, " << c.what;
  }
}

// Clipping changes nothing but what is cut off: each figure drawn across an edge of the screen is
// the visible part of the same figure drawn whole and moved there, line style positions included.
TEST_F(Figures, arcs_and_pies_clip_at_the_screen_edges_without_changing_their_pixels) {
  struct Figure {
    const char* what;
    uint16_t style;
    void (*draw)();
  } figures[] = {
      {"solid arc", 0xFFFF, [] { _arc(-90, -60, 90, 60, 50, -80, -70, 10); }},
      {"styled arc", 0xF0F0, [] { _arc(-90, -60, 90, 60, 50, -80, -70, 10); }},
      {"arc wrapping through 0 degrees", 0xCCCC, [] { _arc(-90, -60, 90, 60, 10, 80, 30, -50); }},
      {"filled pie", 0xFFFF, [] { _pie(_GFILLINTERIOR, -90, -60, 90, 60, -20, 70, 80, 10); }},
      {"pie outline", 0xF0F0, [] { _pie(_GBORDER, -90, -60, 90, 60, -20, 70, 80, 10); }},
  };
  // The centre moved from (320, 240) to places where the figure crosses each edge and corner.
  const int16_t centres[][2] = {{30, 240}, {610, 240}, {320, 20}, {320, 460}, {-60, -30}, {700, 520}, {5, 470}};
  for (const Figure& f : figures) {
    _setlinestyle(f.style);
    fill_screen(0);
    _setvieworg(320, 240);
    f.draw();
    PixelSet whole = pixels_of(15);
    for (const auto& c : centres) {
      fill_screen(0);
      _setvieworg(c[0], c[1]);
      uint64_t written = pixels_written(f.draw);
      PixelSet expected;
      for (auto [x, y] : whole) expected.insert({x - 320 + c[0], y - 240 + c[1]});
      EXPECT_EQ(pixels_of(15), visible(expected)) << f.what << " centred at " << c[0] << "," << c[1];
      EXPECT_EQ(written, visible(expected).size()) << f.what << " centred at " << c[0] << "," << c[1];
    }
  }
}

TEST_F(Figures, far_off_arcs_and_pies_cost_no_more_than_a_figure_filling_the_screen) {
  _setvieworg(369, 242);
  uint64_t t0 = machine_->clock.now_ns;
  _rectangle(_GFILLINTERIOR, -369, -242, 270, 237);  // the whole screen
  uint64_t screen_cost = machine_->clock.now_ns - t0;
  for (uint16_t style : {uint16_t{0xFFFF}, uint16_t{0x0004}}) {
    _setlinestyle(style);
    for (int16_t control : {int16_t{0}, _GFILLINTERIOR, _GBORDER}) {
      fill_screen(0);
      uint64_t before = machine_->clock.now_ns;
      if (control == 0) {
        _arc(-32768, -32768, 32767, 32767, 100, -30000, -30000, 50);
      } else {
        _pie(control, -32768, -32768, 32767, 32767, 100, -30000, -30000, 50);
      }
      EXPECT_LE(machine_->clock.now_ns - before, screen_cost) << style << " " << control;
    }
  }
}

TEST_F(Figures, figures_answer_whether_anything_was_drawn) {
  EXPECT_NE(_rectangle(_GBORDER, 10, 10, 20, 20), 0);
  EXPECT_EQ(_rectangle(_GBORDER, 1000, 1000, 2000, 2000), 0);
  EXPECT_EQ(_ellipse(7, 10, 10, 20, 20), 0);  // no such control
  EXPECT_EQ(pixels_of(15), ref_rect(10, 10, 20, 20, false));
}

}  // namespace
}  // namespace gfx_test
