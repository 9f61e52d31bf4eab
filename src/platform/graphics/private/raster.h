// Rasterising for the graphics library: one plotter that applies line style and fill mask, and
// the rasterisers of lines, rectangles, ellipses and arcs that feed it coordinates.
//
// Sections: plotter; lines; rectangle outlines; ellipse shape and outline runs; arcs.
// All coordinates here are physical (view origin already added) and 32-bit, so a 16-bit figure
// near the edge of the coordinate range cannot overflow. Rasterisers clip before they iterate:
// they only walk what can reach the screen (an outline's style position is counted, not walked).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/state.h"

namespace platform::raster {

inline constexpr int k_w = k_screen_width;
// Groups of eight pixels are handled as one 64-bit word, pixel i in byte i.
static_assert(std::endian::native == std::endian::little);
inline constexpr int k_h = k_screen_height;

inline bool on_screen(int x, int y) { return x >= 0 && x < k_w && y >= 0 && y < k_h; }

// ---- plotter ----------------------------------------------------------------------------------

// n >= 32 bytes of one value, in the widest aligned stores the processor has (runs.cpp).
void fill_long_run(uint8_t* p, size_t n, uint8_t value);
// Whether n >= 32 bytes all hold one value, in the widest loads the processor has (runs.cpp).
bool long_run_holds(const uint8_t* p, size_t n, uint8_t value);

// Whether n >= 1 bytes all hold one value: the run a figure drawn again over itself finds. The
// first eight bytes decide at once for most runs of a figure drawn afresh.
inline bool run_holds(const uint8_t* p, int n, uint8_t value) {
  if (n < 8) {
    for (int x = 0; x < n; ++x) {
      if (p[x] != value) return false;
    }
    return true;
  }
  const uint64_t v = 0x0101010101010101ULL * value;
  uint64_t w;
  std::memcpy(&w, p, 8);
  if (w != v) return false;
  if (n >= 32) return long_run_holds(p, static_cast<size_t>(n), value);
  for (int x = 8; x < n; x += 8) {
    std::memcpy(&w, p + std::min(x, n - 8), 8);  // the last word overlaps the one before
    if (w != v) return false;
  }
  return true;
}

// n >= 1 bytes of one value. Outline runs are mostly a few pixels long, where a call costs more
// than the stores: up to 32 bytes take two (possibly overlapping) stores.
inline void fill_run(uint8_t* p, int n, uint8_t value) {
  const uint64_t v = 0x0101010101010101ULL * value;
  if (n >= 8) {
    if (n > 16) {
      if (n >= 32) return fill_long_run(p, static_cast<size_t>(n), value);
      const uint64_t v2[2] = {v, v};
      std::memcpy(p, v2, 16);
      std::memcpy(p + n - 16, v2, 16);
      return;
    }
    std::memcpy(p, &v, 8);
    std::memcpy(p + n - 8, &v, 8);
  } else if (n >= 4) {
    std::memcpy(p, &v, 4);
    std::memcpy(p + n - 4, &v, 4);
  } else if (n >= 2) {
    std::memcpy(p, &v, 2);
    std::memcpy(p + n - 2, &v, 2);
  } else {
    *p = value;
  }
}

// Writes pixels of one figure in one colour and counts them (every pixel written counts, the
// ones that held the colour already too), marking the rows whose pixels it changed. Styled
// pixels carry their position along the figure's outline: bit (15 - position % 16) of the line
// style decides. Spans go through the fill mask, which is anchored at physical (0, 0).
struct Plotter {
  Framebuffer& fb;
  uint8_t color;
  uint16_t style = 0xFFFF;
  const FillMask* mask = nullptr;  // nullptr: solid
  uint64_t written = 0;
  uint64_t change_number = fb.changes + 1;  // of every row it changes (Framebuffer::mark_changed_as)

  bool style_bit(int64_t position) const { return (style >> (15 - (position & 15))) & 1; }

  bool marked = false;

  // The rows a pixel at a time; the framebuffer's count once, when the figure is done.
  void mark(int y) {
    fb.row_changes[static_cast<size_t>(y)] = change_number;
    marked = true;
  }
  ~Plotter() {
    if (marked && fb.changes < change_number) fb.changes = change_number;
  }

  // One pixel of row y, on the screen; whether it changed.
  bool put(uint8_t* row, int x) {
    ++written;
    if (row[x] == color) return false;
    row[x] = color;
    return true;
  }

  // n >= 1 pixels from x of row y, on the screen, marked when one changed.
  void run(int y, int x, int n) {
    uint8_t* at = fb.raw_row(y) + x;
    written += static_cast<uint64_t>(n);
    if (run_holds(at, n, color)) return;
    fill_run(at, n, color);
    mark(y);
  }

  void styled_at(int x, int y, int64_t position) {
    if (!on_screen(x, y) || !style_bit(position)) return;
    if (put(fb.raw_row(y), x)) mark(y);
  }
  // A horizontal run from x_first towards x_last (either direction); pixel k of the run has
  // style position base + k. Clipped here.
  void styled_row(int y, int x_first, int x_last, int64_t base) {
    if (style == 0xFFFF) return solid_row(y, std::min(x_first, x_last), std::max(x_first, x_last));
    if (y < 0 || y >= k_h) return;
    int step = x_last >= x_first ? 1 : -1;
    int lo = std::max(std::min(x_first, x_last), 0);
    int hi = std::min(std::max(x_first, x_last), k_w - 1);
    uint8_t* row = fb.raw_row(y);
    bool changed = false;
    for (int x = lo; x <= hi; ++x) {
      if (!style_bit(base + (x - x_first) * step)) continue;
      changed |= put(row, x);
    }
    if (changed) mark(y);
  }

  // Pixels x_left..x_right of row y, every one (no line style, no fill mask). Clipped here.
  void solid_row(int y, int x_left, int x_right) {
    if (y < 0 || y >= k_h) return;
    int lo = std::max(x_left, 0), hi = std::min(x_right, k_w - 1);
    if (lo > hi) return;
    run(y, lo, hi - lo + 1);
  }

  // A vertical run from y_first towards y_last; pixel k has style position base + k.
  void styled_column(int x, int y_first, int y_last, int64_t base) {
    if (x < 0 || x >= k_w) return;
    int step = y_last >= y_first ? 1 : -1;
    int lo = std::max(std::min(y_first, y_last), 0);
    int hi = std::min(std::max(y_first, y_last), k_h - 1);
    for (int y = lo; y <= hi; ++y) {
      if (!style_bit(base + (y - y_first) * step)) continue;
      if (put(fb.raw_row(y), x)) mark(y);
    }
  }

  // Fills x_left..x_right of row y through the fill mask. Clipped here.
  void span(int y, int x_left, int x_right) {
    if (y < 0 || y >= k_h) return;
    int lo = std::max(x_left, 0), hi = std::min(x_right, k_w - 1);
    if (lo > hi) return;
    uint8_t bits = mask == nullptr ? 0xFF : (*mask)[y & 7];
    if (bits == 0xFF) {
      run(y, lo, hi - lo + 1);
    } else if (bits != 0) {
      if (masked_span(fb.raw_row(y), lo, hi, bits)) mark(y);
    }
  }

  // Rows top..bottom of x_left..x_right through the fill mask, clipped: a filled rectangle.
  void block(int top, int bottom, int x_left, int x_right) {
    const int lo = std::max(x_left, 0), hi = std::min(x_right, k_w - 1);
    const int y0 = std::max(top, 0), y1 = std::min(bottom, k_h - 1);
    if (lo > hi || y0 > y1) return;
    if (mask != nullptr) {
      for (int y = y0; y <= y1; ++y) span(y, lo, hi);
      return;
    }
    const int n = hi - lo + 1;
    for (int y = y0; y <= y1; ++y) run(y, lo, n);
  }

  // The mask's period is 8 pixels from x = 0, so whole aligned groups of 8 take one 64-bit
  // select: the group's bytes where the mask has a 1 become the colour. Whether a pixel changed.
  bool masked_span(uint8_t* row, int lo, int hi, uint8_t bits) {
    auto bit_at = [bits](int x) { return (bits >> (7 - (x & 7))) & 1; };
    bool changed = false;
    int x = lo;
    for (; x <= hi && (x & 7) != 0; ++x)
      if (bit_at(x)) changed |= put(row, x);
    uint64_t select = 0;
    for (int i = 0; i < 8; ++i)
      if ((bits >> (7 - i)) & 1) select |= uint64_t{0xFF} << (8 * i);  // byte i: pixel x + i
    uint64_t paint = 0x0101010101010101ULL * color & select;
    int per_group = std::popcount(bits);
    for (; x + 7 <= hi; x += 8) {
      uint64_t v;
      std::memcpy(&v, row + x, 8);
      const uint64_t painted = (v & ~select) | paint;
      if (painted != v) {
        std::memcpy(row + x, &painted, 8);
        changed = true;
      }
      written += static_cast<uint64_t>(per_group);
    }
    for (; x <= hi; ++x)
      if (bit_at(x)) changed |= put(row, x);
    return changed;
  }

  // One pixel through the fill mask (wedge fills test pixel by pixel).
  void masked_at(int x, int y) {
    if (!on_screen(x, y)) return;
    if (mask != nullptr && !(((*mask)[y & 7] >> (7 - (x & 7))) & 1)) return;
    if (put(fb.raw_row(y), x)) mark(y);
  }
};

// ---- lines ------------------------------------------------------------------------------------

// Pixel i (0..n) of the line from (x0, y0) to (x1, y1), n the longer of |dx| and |dy|: the major
// axis steps by one, the minor offset is floor((2 i d_minor + d_major) / (2 d_major)), i.e. the
// exact line rounded to the nearest pixel (halves away from the start). LineSteps holds the
// steps whose pixels are on the screen; the clip range is solved for i directly, so a line
// between far-off points costs no more than one across the screen.
struct LineSteps {
  int64_t first = 0, last = -1;  // the steps on the screen (none when first > last)
  int x = 0, y = 0;              // pixel of step `first`
  int x_last = 0, y_last = 0;    // pixel of step `last`
  bool x_major = true;
  int sx = 1, sy = 1;            // direction of each axis
  // After each step: rem += two_minor; when it reaches two_major the minor axis steps too and
  // rem drops by two_major.
  int64_t rem = 0, two_minor = 0, two_major = 0;

  bool empty() const { return first > last; }
};

inline LineSteps line_steps(int x0, int y0, int x1, int y1) {
  LineSteps s;
  int64_t dx = std::abs(static_cast<int64_t>(x1) - x0), dy = std::abs(static_cast<int64_t>(y1) - y0);
  s.sx = x1 >= x0 ? 1 : -1, s.sy = y1 >= y0 ? 1 : -1;
  s.x_major = dx >= dy;
  const bool x_major = s.x_major;
  int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
  int sa = x_major ? s.sx : s.sy, sb = x_major ? s.sy : s.sx;
  int64_t a_size = x_major ? k_w : k_h, b_size = x_major ? k_h : k_w;

  // i range where the major coordinate a0 + sa*i is on the screen: start + step*i in [0, size-1]
  int64_t lo = sa > 0 ? -static_cast<int64_t>(a0) : a0 - (a_size - 1);
  int64_t hi = sa > 0 ? a_size - 1 - a0 : a0;
  lo = std::max<int64_t>(lo, 0);
  hi = std::min(hi, major);
  if (lo > hi) return s;

  // minor offset m(i) must keep b0 + sb*m in [0, b_size-1]: m in [m_lo, m_hi]
  int64_t m_lo = sb > 0 ? -b0 : b0 - (b_size - 1);
  int64_t m_hi = sb > 0 ? b_size - 1 - b0 : b0;
  m_lo = std::max<int64_t>(m_lo, 0);
  m_hi = std::min<int64_t>(m_hi, minor);
  if (m_lo > m_hi) return s;
  int64_t two_major = 2 * major;
  if (minor > 0) {
    // m(i) >= m_lo  <=>  2 i minor + major >= two_major m_lo
    int64_t need = two_major * m_lo - major;
    int64_t i_first = need <= 0 ? 0 : (need + 2 * minor - 1) / (2 * minor);
    // m(i) <= m_hi  <=>  2 i minor + major < two_major (m_hi + 1)
    int64_t limit = two_major * (m_hi + 1) - major;  // 2 i minor < limit
    int64_t i_last = (limit - 1) / (2 * minor);
    lo = std::max(lo, i_first);
    hi = std::min(hi, i_last);
  }
  if (lo > hi) return s;

  int64_t num = 2 * lo * minor + major;
  int64_t m = major == 0 ? 0 : num / two_major;
  s.rem = major == 0 ? 0 : num % two_major;
  s.two_minor = 2 * minor, s.two_major = two_major;
  s.first = lo, s.last = hi;
  const int a = static_cast<int>(a0 + sa * lo), b = static_cast<int>(b0 + sb * m);
  s.x = x_major ? a : b, s.y = x_major ? b : a;
  const int a_last = static_cast<int>(a0 + sa * hi);
  const int b_last = static_cast<int>(b0 + sb * (major == 0 ? 0 : (2 * hi * minor + major) / two_major));
  s.x_last = x_major ? a_last : b_last, s.y_last = x_major ? b_last : a_last;
  return s;
}

// Calls plot(x, y, i) for the pixels of the line on the screen, in order (see LineSteps).
template <typename Plot>
void line(int x0, int y0, int x1, int y1, Plot&& plot) {
  const LineSteps s = line_steps(x0, y0, x1, y1);
  int x = s.x, y = s.y;
  int64_t rem = s.rem;
  for (int64_t i = s.first; i <= s.last; ++i) {
    plot(x, y, i);
    rem += s.two_minor;
    const int step = rem >= s.two_major ? 1 : 0;
    rem -= step * s.two_major;
    x += s.x_major ? s.sx : step * s.sx;
    y += s.x_major ? step * s.sy : s.sy;
  }
}

// ---- rectangle outlines -----------------------------------------------------------------------

// The outline of x1..x2, y1..y2 (normalised, inclusive), each pixel once, in the order top edge
// left to right, right edge downwards, bottom edge right to left, left edge upwards.
inline void rectangle_outline(int x1, int y1, int x2, int y2, Plotter& p) {
  int64_t w = static_cast<int64_t>(x2) - x1 + 1, h = static_cast<int64_t>(y2) - y1 + 1;
  p.styled_row(y1, x1, x2, 0);
  if (h > 1) p.styled_column(x2, y1 + 1, y2, w);
  if (h > 1 && w > 1) p.styled_row(y2, x2 - 1, x1, w + h - 1);
  if (w > 1 && h > 2) p.styled_column(x1, y2 - 1, y1 + 1, w + h - 1 + w - 1);
}

// ---- ellipse shape and outline runs -----------------------------------------------------------

// The ellipse inscribed in the box x1..x2, y1..y2: a pixel belongs to it when its centre lies in
// the ellipse through the box's outer edges. In doubled coordinates relative to the centre
// (X = 2x - x1 - x2, Y = 2y - y1 - y2) and with W, H the box's size in pixels that is
// X^2 H^2 + Y^2 W^2 <= W^2 H^2. Two adjustments keep the figure touching its box: the middle
// row always spans the full width, and every row keeps at least its centre pixel(s).
struct EllipseBox {
  int x1, y1, x2, y2;  // normalised
  int64_t w, h;

  EllipseBox(int ax1, int ay1, int ax2, int ay2)
      : x1(std::min(ax1, ax2)), y1(std::min(ay1, ay2)), x2(std::max(ax1, ax2)), y2(std::max(ay1, ay2)),
        w(static_cast<int64_t>(x2) - x1 + 1), h(static_cast<int64_t>(y2) - y1 + 1) {}

  int64_t sum_x() const { return static_cast<int64_t>(x1) + x2; }
  int64_t sum_y() const { return static_cast<int64_t>(y1) + y2; }
  int upper_rows() const { return static_cast<int>((h - 1) / 2 + 1); }  // rows 0..(h-1)/2
  int lower_rows() const { return static_cast<int>(h / 2); }

  bool inside(int64_t X, int64_t Y) const {
    if (w < 30000 && h < 30000) return X * X * h * h + Y * Y * w * w <= w * w * h * h;
    long double a = static_cast<long double>(X) / w, b = static_cast<long double>(Y) / h;
    return a * a + b * b <= 1.0L;
  }

  // Half-width in doubled units (the largest X of the row's span) of row k counted from the top
  // (k <= (h-1)/2); the row k from the bottom is its mirror image.
  int64_t half_width(int k) const {
    int64_t parity = (w - 1) & 1;
    int64_t m = (h - 1) / 2;
    if (k == m) return w - 1;
    int64_t Y = 2 * static_cast<int64_t>(k) - (h - 1);
    // a floating-point estimate, then exact steps to the last X inside
    double f = 1.0 - static_cast<double>(Y) * static_cast<double>(Y) / (static_cast<double>(h) * static_cast<double>(h));
    int64_t X = f > 0 ? static_cast<int64_t>(static_cast<double>(w) * std::sqrt(f)) : 0;
    if (((X - parity) & 1) != 0) --X;
    X = std::min(X, w - 1);
    while (X + 2 <= w - 1 && inside(X + 2, Y)) X += 2;
    while (X > parity && !inside(X, Y)) X -= 2;
    return std::max(X, parity);
  }

  // The right ends (pixel x) of rows a..b of the upper half (0 <= a <= b < upper_rows()) into
  // out[0..b-a]. Rows widen towards the middle, so each half-width grows from the last one by
  // exact steps; a box much wider than the screen takes each row's directly (far fewer steps).
  void right_ends(int a, int b, int* out) const {
    const bool stepwise = w <= 4 * k_w;
    const int middle = upper_rows() - 1;
    int64_t X = half_width(a);
    for (int k = a; k <= b; ++k) {
      if (k > a) {
        if (!stepwise || k == middle) {
          X = half_width(k);
        } else {
          const int64_t Y = 2 * static_cast<int64_t>(k) - (h - 1);
          while (X + 2 <= w - 1 && inside(X + 2, Y)) X += 2;
        }
      }
      out[k - a] = px(X);
    }
  }

  // Pixel x of doubled offset X (X has the parity of w - 1).
  int px(int64_t X) const { return static_cast<int>((sum_x() + X) / 2); }
};

// The span of row k from the top (or bottom) of the box: [left, right].
struct RowSpan {
  int left, right;
};

inline RowSpan ellipse_span(const EllipseBox& e, int k) {
  int64_t X = e.half_width(k);
  return {e.px(-X), e.px(X)};
}

// The rows an outline walks (all of them, or only those on the screen): rows k_lo..k_hi of the
// upper half counted from the top, j_lo..j_hi of the lower half counted from the bottom (its
// mirror image; empty ranges have lo > hi), with each row's right end and the start of its
// right run.
//
// A row's right run reaches from just past the row nearer the top/bottom (8-connected) to the
// row's span end; the left run is its mirror without the centre column.
class OutlineRows {
 public:
  int k_lo = 0, k_hi = -1, j_lo = 0, j_hi = -1;

  OutlineRows(const EllipseBox& e, bool visible_rows_only) : e_(e) {
    int up = e.upper_rows(), down = e.lower_rows();
    centre_right_ = e.px(static_cast<int64_t>((e.w - 1) & 1));
    k_hi = up - 1, j_hi = down - 1;
    if (visible_rows_only) {
      k_lo = std::max(0, -e.y1), k_hi = std::min(up - 1, k_h - 1 - e.y1);
      j_lo = std::max(0, e.y2 - (k_h - 1)), j_hi = std::min(down - 1, e.y2);
    }
    // The right ends of the rows walked and of the row above each (a run starts past it). Upper
    // and lower rows on the screen overlap in k, so this is never more than the screen's rows
    // plus one, unless every row is walked; then they go on the heap.
    int need_hi = INT_MIN;
    if (k_lo <= k_hi) need_lo_ = std::min(need_lo_, k_lo), need_hi = std::max(need_hi, k_hi);
    if (j_lo <= j_hi) need_lo_ = std::min(need_lo_, j_lo), need_hi = std::max(need_hi, j_hi);
    if (need_lo_ > need_hi) return;
    need_lo_ = std::max(need_lo_ - 1, 0);
    const size_t count = static_cast<size_t>(need_hi - need_lo_ + 1);
    if (count > on_stack_.size()) on_heap_.resize(count), ends_ = on_heap_.data();
    e.right_ends(need_lo_, need_hi, ends_);
  }
  OutlineRows(const OutlineRows&) = delete;
  OutlineRows& operator=(const OutlineRows&) = delete;

  int right(int k) const { return ends_[k - need_lo_]; }
  int start(int k) const {
    return k == 0 ? centre_right_ : std::max(centre_right_, std::min(right(k - 1) + 1, right(k)));
  }
  int centre_left() const { return centre_right_ - 1; }
  int mirror(int x) const { return static_cast<int>(e_.sum_x() - x); }

 private:
  const EllipseBox& e_;
  int centre_right_ = 0;
  int need_lo_ = INT_MAX;
  std::array<int, k_h + 2> on_stack_;
  std::vector<int> on_heap_;
  int* ends_ = on_stack_.data();
};

// The outline as runs along the ellipse, counter-clockwise as seen on the screen, starting at
// the right end of the middle row: upper right quadrant (rows upwards), upper left (rows
// downwards), lower left, lower right. Every pixel lies in exactly one run. Each run is
// emit(y, x_first, x_last): pixels from x_first towards x_last.
template <typename Emit>
void ellipse_outline_runs(const EllipseBox& e, bool visible_rows_only, Emit&& emit) {
  const OutlineRows rows(e, visible_rows_only);
  for (int k = rows.k_hi; k >= rows.k_lo; --k) emit(e.y1 + k, rows.right(k), rows.start(k));
  for (int k = rows.k_lo; k <= rows.k_hi; ++k) {
    int from = std::min(rows.mirror(rows.start(k)), rows.centre_left()), to = rows.mirror(rows.right(k));
    if (from >= to) emit(e.y1 + k, from, to);
  }
  for (int j = rows.j_hi; j >= rows.j_lo; --j) {
    int from = rows.mirror(rows.right(j)), to = std::min(rows.mirror(rows.start(j)), rows.centre_left());
    if (to >= from) emit(e.y2 - j, from, to);
  }
  for (int j = rows.j_lo; j <= rows.j_hi; ++j) emit(e.y2 - j, rows.start(j), rows.right(j));
}

// ---- arcs -------------------------------------------------------------------------------------

// A direction from the ellipse's centre in doubled units, y upwards (as seen on the screen).
struct Ray {
  int64_t x, y;
};

inline Ray ray_of(const EllipseBox& e, int64_t px, int64_t py) {
  return {2 * px - e.sum_x(), -(2 * py - e.sum_y())};
}

inline int64_t cross(Ray a, Ray b) { return a.x * b.y - a.y * b.x; }
inline int64_t dot(Ray a, Ray b) { return a.x * b.x + a.y * b.y; }

// The counter-clockwise angular range from ray `from` to ray `to`, both rays included. Equal
// directions (or a zero ray) give the whole turn.
struct AngleRange {
  Ray from, to;

  bool whole() const {
    return (from.x == 0 && from.y == 0) || (to.x == 0 && to.y == 0) || (cross(from, to) == 0 && dot(from, to) > 0);
  }

  bool contains(Ray p) const {
    if (p.x == 0 && p.y == 0) return true;
    if (whole()) return true;
    int64_t c = cross(from, to);
    if (c > 0) return cross(from, p) >= 0 && cross(p, to) >= 0;
    if (c < 0) return !(cross(to, p) > 0 && cross(p, from) > 0);
    return cross(from, p) >= 0;  // half a turn
  }

  // True when p lies at or past `from` before the turn is complete, measured from the +x axis:
  // splits a range that wraps through angle 0 into its two stretches.
  bool at_or_after_from(Ray p) const {
    auto half = [](Ray r) { return (r.y < 0 || (r.y == 0 && r.x < 0)) ? 1 : 0; };
    int hp = half(p), hf = half(from);
    if (hp != hf) return hp > hf;
    return cross(from, p) >= 0;
  }
};

}  // namespace platform::raster
