// The graphics library's figures: lines, rectangles, ellipses, arcs and pies, each rasterised
// by private/raster.h into one plotter in the current colour, line style and fill mask.
#include <bit>
#include <climits>
#include <cstddef>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/private/bit_counts.h"
#include "platform/graphics/private/library.h"

namespace platform {

namespace {

using raster::AngleRange;
using raster::EllipseBox;
using raster::Plotter;
using raster::Ray;

// Charges and answers nonzero when something was drawn.
int16_t done(Machine& m, const Plotter& p) {
  gfx::finish(m, p.written);
  return p.written > 0 ? 1 : 0;
}

bool box_reaches_screen(int x1, int y1, int x2, int y2) {
  return std::max(x1, x2) >= 0 && std::min(x1, x2) < raster::k_w && std::max(y1, y2) >= 0 &&
         std::min(y1, y2) < raster::k_h;
}

// Rows k = a..b of the upper half (counted from the top), each with its mirror row of the lower
// half. The figure widens towards its middle row, so each half-width grows from the last one;
// a box much wider than the screen takes each row's directly instead (far fewer steps then).
void filled_ellipse_rows(const EllipseBox& e, int a, int b, Plotter& p) {
  const bool stepwise = e.w <= 4 * raster::k_w;
  const int middle = e.upper_rows() - 1;
  int64_t X = e.half_width(a);
  for (int k = a; k <= b; ++k) {
    if (k > a) {
      if (!stepwise || k == middle) {
        X = e.half_width(k);
      } else {
        const int64_t Y = 2 * static_cast<int64_t>(k) - (e.h - 1);
        while (X + 2 <= e.w - 1 && e.inside(X + 2, Y)) X += 2;
      }
    }
    const int left = e.px(-X), right = e.px(X);
    p.span(e.y1 + k, left, right);
    if (e.y2 - k != e.y1 + k) p.span(e.y2 - k, left, right);
  }
}

void filled_ellipse(const EllipseBox& e, Plotter& p) {
  const int middle = e.upper_rows() - 1;
  // The rows k whose upper row is on the screen, then those only their lower row puts there.
  const int a1 = std::max(0, -e.y1), b1 = std::min(middle, raster::k_h - 1 - e.y1);
  const int a2 = std::max(0, e.y2 - (raster::k_h - 1)), b2 = std::min(middle, e.y2);
  if (a1 <= b1) filled_ellipse_rows(e, a1, b1, p);
  if (a2 > b2) return;
  if (a1 > b1 || b2 < a1 || a2 > b1) {
    filled_ellipse_rows(e, a2, b2, p);
  } else {
    if (a2 < a1) filled_ellipse_rows(e, a2, a1 - 1, p);
    if (b2 > b1) filled_ellipse_rows(e, b1 + 1, b2, p);
  }
}

// A solid outline's runs of the rows on the screen, in no particular order (only a line style
// follows the order along the outline): each run of a row of the upper half with its mirror
// image in the lower, clipped once for both, written with the plotter's fields in locals
// (through the plotter each run loaded them again and added to its count in memory).
void solid_ellipse_outline(const EllipseBox& e, Plotter& p) {
  const raster::OutlineRows rows(e, true);
  uint8_t* const pixels = p.fb.pixels.data();
  uint64_t* const notes = p.fb.row_changes.data();
  const uint8_t color = p.color;
  const uint64_t number = p.change_number;
  uint64_t count = 0;
  bool changed = false;
  auto run = [&](int y, int x, int n) {
    uint8_t* const at = pixels + static_cast<ptrdiff_t>(y) * raster::k_w + x;
    if (raster::run_holds(at, n, color)) return;
    raster::fill_run(at, n, color);
    notes[y] = number;
    changed = true;
  };
  // k over the rows of either half on the screen (a half wholly off it has an empty range,
  // whose ends lie anywhere: no row's ends were computed for them)
  int lo = INT_MAX, hi = INT_MIN;
  if (rows.k_lo <= rows.k_hi) lo = std::min(lo, rows.k_lo), hi = std::max(hi, rows.k_hi);
  if (rows.j_lo <= rows.j_hi) lo = std::min(lo, rows.j_lo), hi = std::max(hi, rows.j_hi);
  for (int k = lo; k <= hi; ++k) {
    const bool top = k >= rows.k_lo && k <= rows.k_hi, bottom = k >= rows.j_lo && k <= rows.j_hi;
    const int right = rows.right(k), start = rows.start(k);
    const int left = rows.mirror(right), left_end = std::min(rows.mirror(start), rows.centre_left());
    const auto both_rows = [&](int x_left, int x_right) {
      const int x = std::max(x_left, 0), n = std::min(x_right, raster::k_w - 1) - x + 1;
      if (n <= 0) return;
      if (top) run(e.y1 + k, x, n), count += static_cast<uint64_t>(n);
      if (bottom) run(e.y2 - k, x, n), count += static_cast<uint64_t>(n);
    };
    both_rows(start, right);
    if (left <= left_end) both_rows(left, left_end);
  }
  p.written += count;
  if (changed) p.marked = true;
}

void ellipse_outline(const EllipseBox& e, Plotter& p) {
  if (p.style == 0xFFFF) return solid_ellipse_outline(e, p);
  int64_t position = 0;
  raster::ellipse_outline_runs(e, p.style == 0xFFFF, [&](int y, int x_first, int x_last) {
    p.styled_row(y, x_first, x_last, position);
    position += std::abs(x_last - x_first) + 1;
  });
}

// The arc's pixels in order from the start ray: first those at or past it, then (when the range
// wraps through the +x axis) those before it. Calls visit(x, y, position); returns the count.
template <typename Visit>
int64_t arc_pixels(const EllipseBox& e, const AngleRange& range, bool visible_only, Visit&& visit) {
  int64_t position = 0;
  for (int pass = 0; pass < 2; ++pass) {
    raster::ellipse_outline_runs(e, visible_only, [&](int y, int x_first, int x_last) {
      int step = x_last >= x_first ? 1 : -1;
      int x = x_first, end = x_last + step;
      if (visible_only) {
        // walk only the part of the run on the screen
        if (step > 0) {
          x = std::max(x, 0);
          end = std::min(end, raster::k_w);
          if (x >= end) return;
        } else {
          x = std::min(x, raster::k_w - 1);
          end = std::max(end, -1);
          if (x <= end) return;
        }
      }
      for (; x != end; x += step) {
        Ray r = raster::ray_of(e, x, y);
        if (!range.contains(r) || range.at_or_after_from(r) != (pass == 0)) continue;
        visit(x, y, position++);
      }
    });
  }
  return position;
}

AngleRange angle_range(const EllipseBox& e, int x3, int y3, int x4, int y4) {
  return {raster::ray_of(e, x3, y3), raster::ray_of(e, x4, y4)};
}

// The bits set in a line style's first `n` bits (n <= 16), from bit 15 down.
int style_bits(uint16_t style, int n) {
  return n == 0 ? 0 : gfx::bits_set(static_cast<uint16_t>(style >> (16 - n)));
}

// The pixels the line style lets through of steps first..last, bit 15 of the style being the
// step 0's.
uint64_t styled_count(uint16_t style, int64_t first, int64_t last) {
  const int64_t n = last - first + 1;
  const uint16_t from_first = std::rotl(style, static_cast<int>(first & 15));
  return static_cast<uint64_t>(n / 16) * static_cast<uint64_t>(style_bits(style, 16)) +
         static_cast<uint64_t>(style_bits(from_first, static_cast<int>(n & 15)));
}

// A line's pixels on the screen in the line style, walked in a loop of their own with
// everything in locals (a plotter's fields are loaded again after each pixel store, which may
// alias them), one loop for each major axis: a step moves the pixel by one along the major axis
// and, when the minor one steps too, by one along that as well; the row's change number moves
// with each step in y. Each pixel is compared before it is written and its row marked only
// when it changed. Whether a pixel changed.
//
// The minor step is a branch: a loop with it computed without one took longer for the lines of
// the benchmarks and no less for random lines, whose time goes in cache misses.
template <bool x_major>
bool styled_line_pixels(Framebuffer& fb, const raster::LineSteps& s, uint8_t color, uint16_t style, uint64_t number) {
  uint8_t* at = fb.raw_row(s.y) + s.x;
  uint8_t* const last = fb.raw_row(s.y_last) + s.x_last;
  uint64_t* row = &fb.row_changes[static_cast<size_t>(s.y)];
  const ptrdiff_t x_at = s.sx, y_at = s.sy * ptrdiff_t{raster::k_w};
  const ptrdiff_t major_at = x_major ? x_at : y_at, both_at = x_at + y_at;
  const uint64_t two_minor = static_cast<uint64_t>(s.two_minor), two_major = static_cast<uint64_t>(s.two_major);
  uint64_t rem = static_cast<uint64_t>(s.rem);
  uint16_t pattern = std::rotl(style, static_cast<int>(s.first & 15));  // bit 15: this step's
  bool changed = false;
  for (;;) {
    if ((pattern & 0x8000) != 0 && *at != color) {
      *at = color;
      *row = number;
      changed = true;
    }
    if (at == last) return changed;
    pattern = std::rotl(pattern, 1);
    rem += two_minor;
    if (rem >= two_major) {
      rem -= two_major;
      at += both_at;
      row += s.sy;
    } else {
      at += major_at;
      if constexpr (!x_major) row += s.sy;
    }
  }
}

// The line's pixels in the line style; the pixels written, those the style lets through.
uint64_t styled_line(Framebuffer& fb, const raster::LineSteps& s, uint8_t color, uint16_t style) {
  if (s.empty()) return 0;
  const uint64_t number = fb.changes + 1;
  const bool changed = s.x_major ? styled_line_pixels<true>(fb, s, color, style, number)
                                 : styled_line_pixels<false>(fb, s, color, style, number);
  if (changed) fb.changes = number;
  return styled_count(style, s.first, s.last);
}

// Physical box corners of a figure call.
struct Box {
  int x1, y1, x2, y2;
};

Box physical_box(const GraphicsState& g, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return {gfx::phys_x(g, x1), gfx::phys_y(g, y1), gfx::phys_x(g, x2), gfx::phys_y(g, y2)};
}

}  // namespace

int16_t _lineto(int16_t x, int16_t y) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  const raster::LineSteps s = raster::line_steps(gfx::phys_x(g, g.settings.position.xcoord),
                                                 gfx::phys_y(g, g.settings.position.ycoord), gfx::phys_x(g, x),
                                                 gfx::phys_y(g, y));
  const uint64_t written = styled_line(g.fb, s, g.settings.color, g.settings.linestyle);
  g.settings.position = {x, y};
  gfx::finish(m, written);
  return written > 0 ? 1 : 0;
}

int16_t _rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  Plotter p = gfx::plotter(g);
  Box b = physical_box(g, x1, y1, x2, y2);
  int left = std::min(b.x1, b.x2), right = std::max(b.x1, b.x2);
  int top = std::min(b.y1, b.y2), bottom = std::max(b.y1, b.y2);
  if (control == _GFILLINTERIOR) {
    p.block(top, bottom, left, right);
  } else if (control == _GBORDER) {
    raster::rectangle_outline(left, top, right, bottom, p);
  }
  return done(m, p);
}

int16_t _ellipse(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  Plotter p = gfx::plotter(g);
  Box b = physical_box(g, x1, y1, x2, y2);
  if (box_reaches_screen(b.x1, b.y1, b.x2, b.y2)) {
    EllipseBox e(b.x1, b.y1, b.x2, b.y2);
    if (control == _GFILLINTERIOR) filled_ellipse(e, p);
    if (control == _GBORDER) ellipse_outline(e, p);
  }
  return done(m, p);
}

int16_t _arc(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
             int16_t y4) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  Plotter p = gfx::plotter(g);
  Box b = physical_box(g, x1, y1, x2, y2);
  if (box_reaches_screen(b.x1, b.y1, b.x2, b.y2)) {
    EllipseBox e(b.x1, b.y1, b.x2, b.y2);
    AngleRange range = angle_range(e, gfx::phys_x(g, x3), gfx::phys_y(g, y3), gfx::phys_x(g, x4), gfx::phys_y(g, y4));
    arc_pixels(e, range, p.style == 0xFFFF, [&](int x, int y, int64_t i) { p.styled_at(x, y, i); });
  }
  return done(m, p);
}

int16_t _pie(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
             int16_t x4, int16_t y4) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  Plotter p = gfx::plotter(g);
  Box b = physical_box(g, x1, y1, x2, y2);
  if (box_reaches_screen(b.x1, b.y1, b.x2, b.y2) && (control == _GFILLINTERIOR || control == _GBORDER)) {
    EllipseBox e(b.x1, b.y1, b.x2, b.y2);
    AngleRange range = angle_range(e, gfx::phys_x(g, x3), gfx::phys_y(g, y3), gfx::phys_x(g, x4), gfx::phys_y(g, y4));
    if (control == _GFILLINTERIOR) {
      // the wedge: the filled ellipse's pixels whose direction lies in the range
      int top = std::max(e.y1, 0), bottom = std::min(e.y2, raster::k_h - 1);
      for (int y = top; y <= bottom; ++y) {
        raster::RowSpan s = raster::ellipse_span(e, std::min(y - e.y1, e.y2 - y));
        for (int x = std::max(s.left, 0); x <= std::min(s.right, raster::k_w - 1); ++x) {
          if (range.contains(raster::ray_of(e, x, y))) p.masked_at(x, y);
        }
      }
    } else {
      // the arc, then the two radii from the centre to its ends; a pixel shared by arc and
      // radii is written once. Each radius pixel takes its place in the style from its index
      // along the radius, so that clipping at the screen's edge leaves the pattern as it is.
      std::vector<bool> drawn(static_cast<size_t>(raster::k_w) * raster::k_h);
      int first_x = 0, first_y = 0, last_x = 0, last_y = 0;
      int64_t count = arc_pixels(e, range, false, [&](int x, int y, int64_t i) {
        if (i == 0) first_x = x, first_y = y;
        last_x = x, last_y = y;
        if (raster::on_screen(x, y)) drawn[static_cast<size_t>(y) * raster::k_w + x] = true;
        p.styled_at(x, y, i);
      });
      int cx = static_cast<int>(std::floor(static_cast<double>(e.sum_x()) / 2));
      int cy = static_cast<int>(std::floor(static_cast<double>(e.sum_y()) / 2));
      auto radius = [&](int x, int y) {
        const int64_t base = count;
        raster::line(cx, cy, x, y, [&](int px, int py, int64_t i) {
          size_t at = static_cast<size_t>(py) * raster::k_w + px;
          if (drawn[at]) return;
          drawn[at] = true;
          p.styled_at(px, py, base + i);
        });
        count += std::max(std::abs(static_cast<int64_t>(x) - cx), std::abs(static_cast<int64_t>(y) - cy)) + 1;
      };
      if (count > 0) {
        radius(last_x, last_y);
        radius(first_x, first_y);
      }
    }
  }
  return done(m, p);
}

}  // namespace platform
