// The graphics library's font operations: registering font files, selecting a font, and
// drawing text in it along the text vector.
//
// Sections: file patterns and registration; selection and description; text geometry; drawing;
// raster glyphs.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/graphics/fon_reader.h"
#include "platform/graphics/fon_select.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/private/bit_counts.h"
#include "platform/graphics/private/glyph_rows.h"
#include "platform/machine/machine.h"

namespace platform {

// Answers of _registerfonts when nothing registers.
inline constexpr int16_t k_no_such_file = -1;   // no directory, or no file matches the pattern
inline constexpr int16_t k_damaged_files = -3;  // files matched but every one was refused

namespace {

using glyphs::Direction;
using glyphs::Plotter;

// ---- file patterns and registration --------------------------------------------------------

char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// DOS wildcards, case-insensitive: * any run of characters, ? any one character.
bool matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A file pattern's directory and the wildcard pattern of the names in it.
struct PatternParts {
  std::filesystem::path directory;
  std::string names;
};

// "DIR\\*.FON": both \ and / separate; no directory is the current one, a leading separator
// alone is the root.
PatternParts split_pattern(std::string_view pattern) {
  std::string s(pattern);
  std::replace(s.begin(), s.end(), '\\', '/');
  std::size_t slash = s.rfind('/');
  if (slash == std::string::npos) return {".", s};
  std::string dir = s.substr(0, slash);
  return {dir.empty() ? std::filesystem::path("/") : std::filesystem::path(dir),
          s.substr(slash + 1)};
}

bool read_file(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > k_max_font_file_size) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes.size() <= k_max_font_file_size;
}

// ---- text geometry ---------------------------------------------------------------------------

Direction direction_of(xycoord v) {
  double x = v.xcoord, y = -static_cast<double>(v.ycoord);  // the vector is Cartesian
  double len = std::hypot(x, y);
  Direction d;
  if (len == 0) return d;
  d.ux = x / len;
  d.uy = y / len;
  // Exact values for the eight compass directions keep rotated glyphs pixel-true.
  if (v.xcoord == 0 || v.ycoord == 0) {
    d.ux = std::round(d.ux);
    d.uy = std::round(d.uy);
  }
  d.dx = -d.uy;
  d.dy = d.ux;
  return d;
}

const FontFace* current_face() {
  FontRegistry& r = machine().fonts;
  if (r.settings.current < 0 || static_cast<std::size_t>(r.settings.current) >= r.faces.size()) return nullptr;
  return &r.faces[static_cast<std::size_t>(r.settings.current)];
}

const FontGlyph& glyph_of(const FontFace& f, unsigned char c) {
  if (c < f.first_char || c > f.last_char) c = f.default_char;
  return f.glyphs[static_cast<std::size_t>(c - f.first_char)];
}

// Font units to pixels: 1 for raster fonts; a vector font fills its scaled cell.
struct Scale {
  double x = 1, y = 1;
};

Scale scale_of(const FontFace& f) {
  if (!f.vector) return {};
  const FontRegistry& r = machine().fonts;
  double w = std::max<int>(1, nominal_width(f));
  return {r.settings.scaled_width / w, static_cast<double>(r.settings.scaled_height) / f.pixheight};
}

// Advances of the characters: where each one starts, in pixels along the text, and the end.
std::vector<long> advances(const FontFace& f, std::string_view text) {
  Scale s = scale_of(f);
  std::vector<long> at;
  at.reserve(text.size() + 1);
  long units = 0;
  for (char c : text) {
    at.push_back(std::lround(units * s.x));
    units += glyph_of(f, static_cast<unsigned char>(c)).width;
  }
  at.push_back(std::lround(units * s.x));
  return at;
}

// ---- drawing ---------------------------------------------------------------------------------

// A straight line between two screen points, clipped to the screen before it is stepped.
void draw_line(Plotter& p, long ax, long ay, long bx, long by) {
  long dx = bx - ax, dy = by - ay;
  long n = std::max(std::labs(dx), std::labs(dy));
  if (n == 0) {
    p.plot(ax, ay);
    return;
  }
  // Liang-Barsky on the steps 0..n: the range whose points can lie on the screen.
  double t0 = 0, t1 = static_cast<double>(n);
  auto clip = [&](double q, double r) {  // keep steps t with q * t <= r (in units of 1/n)
    if (q == 0) return r >= 0;
    double t = r / q * static_cast<double>(n);
    if (q < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    return t0 <= t1;
  };
  if (!clip(-static_cast<double>(dx), ax + 0.5) ||
      !clip(static_cast<double>(dx), k_screen_width - 0.5 - ax) ||
      !clip(-static_cast<double>(dy), ay + 0.5) ||
      !clip(static_cast<double>(dy), k_screen_height - 0.5 - ay))
    return;
  long first = std::max<long>(0, std::lround(std::floor(t0)));
  long last = std::min<long>(n, std::lround(std::ceil(t1)));
  for (long i = first; i <= last; ++i)
    p.plot(ax + std::lround(static_cast<double>(dx) * i / n),
           ay + std::lround(static_cast<double>(dy) * i / n));
}

void draw_vector_glyph(Plotter& p, const FontGlyph& g, Scale s, double ox, double oy,
                       const Direction& d) {
  long fx = 0, fy = 0;  // pen, font units
  auto screen = [&](long x, long y, long& sx, long& sy) {
    double px = x * s.x, py = y * s.y;
    sx = std::lround(ox + px * d.ux + py * d.dx);
    sy = std::lround(oy + px * d.uy + py * d.dy);
  };
  const std::vector<int8_t>& st = g.strokes;
  for (std::size_t i = 0; i + 1 < st.size();) {
    bool pen_up = st[i] == k_pen_up;
    if (pen_up) ++i;
    if (i + 1 >= st.size()) break;
    long nx = fx + st[i], ny = fy + st[i + 1];
    i += 2;
    if (!pen_up) {
      long ax, ay, bx, by;
      screen(fx, fy, ax, ay);
      screen(nx, ny, bx, by);
      draw_line(p, ax, ay, bx, by);
    }
    fx = nx;
    fy = ny;
  }
}

}  // namespace

// ---- raster glyphs -------------------------------------------------------------------------

namespace glyphs {

namespace {

// Byte i of entry b is 0xFF where bit (0x80 >> i) of b is set: eight glyph bits as the mask of
// eight pixels, pixel i in byte i of a little-endian word.
constexpr std::array<uint64_t, 256> make_lanes() {
  std::array<uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned i = 0; i < 8; ++i)
      if (b & (0x80u >> i)) t[b] |= uint64_t{0xFF} << (8 * i);
  return t;
}
constexpr std::array<uint64_t, 256> k_lanes = make_lanes();
static_assert(std::endian::native == std::endian::little);

}  // namespace

// A raster glyph, sampled back from each screen pixel of its turned cell, so that a turned
// glyph has no holes. (ox, oy) is where the cell's top left pixel goes.
void draw_sampled(Plotter& p, const FontFace& f, const FontGlyph& g, double ox, double oy,
                  const Direction& d) {
  int w = g.width, h = f.pixheight, stride = (w + 7) / 8;
  double cx[4] = {0, w - 1.0, 0, w - 1.0}, cy[4] = {0, 0, h - 1.0, h - 1.0};
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (int k = 0; k < 4; ++k) {
    double sx = ox + cx[k] * d.ux + cy[k] * d.dx, sy = oy + cx[k] * d.uy + cy[k] * d.dy;
    x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
  }
  long left = std::max<long>(0, std::lround(std::floor(x0 - 0.5)));
  long right = std::min<long>(k_screen_width - 1, std::lround(std::ceil(x1 + 0.5)));
  long top = std::max<long>(0, std::lround(std::floor(y0 - 0.5)));
  long bottom = std::min<long>(k_screen_height - 1, std::lround(std::ceil(y1 + 0.5)));
  for (long y = top; y <= bottom; ++y)
    for (long x = left; x <= right; ++x) {
      double rx = x - ox, ry = y - oy;
      long i = std::lround(rx * d.ux + ry * d.uy), j = std::lround(rx * d.dx + ry * d.dy);
      if (i < 0 || j < 0 || i >= w || j >= h) continue;
      if (g.bitmap[static_cast<std::size_t>(j * stride + i / 8)] & (0x80 >> (i % 8))) p.plot(x, y);
    }
}


// Each byte of glyph bits whose eight pixels lie on the screen is blended into them as one word;
// a byte across the left or right edge goes pixel by pixel. Bits past the glyph's width in its
// last byte are not part of it.
void draw_upright(Plotter& p, const FontFace& f, const FontGlyph& g, long ox, long oy) {
  const long w = g.width, h = f.pixheight;
  if (w <= 0 || h <= 0 || ox >= k_screen_width || ox + w <= 0 || oy >= k_screen_height || oy + h <= 0)
    return;
  const long stride = (w + 7) / 8;
  const auto last_bits = static_cast<uint8_t>(w % 8 != 0 ? 0xFF << (8 - w % 8) : 0xFF);
  const uint64_t color = 0x0101010101010101ULL * p.color;
  const long top = std::max(0L, -oy), bottom = std::min<long>(h, k_screen_height - oy);
  uint64_t count = 0;  // in a register: p.written would be stored again after each pixel store
  for (long j = top; j < bottom; ++j) {
    uint8_t* row = p.fb.raw_row(static_cast<int>(oy + j));
    bool changed = false;
    const uint8_t* bits = g.bitmap.data() + j * stride;
    for (long k = 0; k < stride; ++k) {
      unsigned b = k + 1 == stride ? bits[k] & last_bits : bits[k];
      if (b == 0) continue;
      long x = ox + 8 * k;
      if (x >= 0 && x + 8 <= k_screen_width) {
        uint64_t m = k_lanes[b], px;
        std::memcpy(&px, row + x, sizeof px);
        const uint64_t painted = (px & ~m) | (color & m);
        std::memcpy(row + x, &painted, sizeof painted);
        changed |= painted != px;
        count += gfx::k_bit_counts[b];
      } else {
        for (long i = 0; i < 8; ++i)
          if ((b & (0x80u >> i)) != 0 && x + i >= 0 && x + i < k_screen_width) {
            changed |= row[x + i] != p.color;
            row[x + i] = p.color;
            ++count;
          }
      }
    }
    if (changed) p.mark(oy + j);
  }
  p.written += count;
}

}  // namespace glyphs

int16_t _registerfonts(const char* pattern) {
  machine().spend(Cost::call);
  if (pattern == nullptr) return k_no_such_file;
  PatternParts parts = split_pattern(pattern);
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(parts.directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) && matches(parts.names, it->path().filename().string()))
      files.push_back(it->path());
  }
  if (files.empty()) return k_no_such_file;
  std::sort(files.begin(), files.end());

  FontRegistry& r = machine().fonts;
  int registered = 0;
  std::vector<uint8_t> bytes;
  for (const std::filesystem::path& path : files) {
    if (!read_file(path, bytes)) continue;
    std::size_t before = r.faces.size();
    if (read_font_file(bytes, path.string(), r.faces))
      registered += static_cast<int>(r.faces.size() - before);
  }
  if (registered == 0) return k_damaged_files;
  return static_cast<int16_t>(std::min(registered, 32767));
}

void _unregisterfonts() {
  machine().spend(Cost::call);
  FontRegistry& r = machine().fonts;
  r.faces.clear();
  r.settings.current = -1;
  r.settings.scaled_height = r.settings.scaled_width = 0;
}

int16_t _setfont(const char* options) {
  machine().spend(Cost::call);
  FontRegistry& r = machine().fonts;
  FontChoice c = choose_font(r.faces, parse_font_options(options != nullptr ? options : ""));
  if (c.index < 0) return -1;
  r.settings.current = c.index;
  r.settings.scaled_height = c.scaled_height;
  r.settings.scaled_width = c.scaled_width;
  return static_cast<int16_t>(c.index);
}

int16_t _getfontinfo(_fontinfo* info) {
  machine().spend(Cost::call);
  const FontFace* f = current_face();
  if (f == nullptr || info == nullptr) return -1;
  const FontRegistry& r = machine().fonts;
  _fontinfo fi;
  fi.type = f->vector ? 1 : 0;
  if (f->vector) {
    fi.pixheight = r.settings.scaled_height;
    fi.avgwidth = r.settings.scaled_width;
    fi.pixwidth = f->pixwidth != 0 ? r.settings.scaled_width : 0;
    fi.ascent = static_cast<int16_t>(
        std::lround(static_cast<double>(f->ascent) * r.settings.scaled_height / f->pixheight));
  } else {
    fi.pixheight = f->pixheight;
    fi.avgwidth = f->avgwidth;
    fi.pixwidth = f->pixwidth;
    fi.ascent = f->ascent;
  }
  std::strncpy(fi.filename, f->filename.c_str(), sizeof fi.filename - 1);
  std::strncpy(fi.facename, f->facename.c_str(), sizeof fi.facename - 1);
  *info = fi;
  return 0;
}

int16_t _getgtextextent(const char* text) {
  machine().spend(Cost::call);
  const FontFace* f = current_face();
  if (f == nullptr || text == nullptr) return 0;
  return static_cast<int16_t>(std::clamp<long>(advances(*f, text).back(), -32768, 32767));
}

xycoord _setgtextvector(int16_t x, int16_t y) {
  machine().spend(Cost::call);
  xycoord& v = machine().fonts.settings.text_vector;
  xycoord previous = v;
  if (x != 0 || y != 0) v = {x, y};
  return previous;
}

void _outgtext(const char* text) {
  Machine& m = machine();
  const FontFace* f = current_face();
  if (f == nullptr || text == nullptr) {
    m.spend(Cost::call);
    return;
  }
  GraphicsState& gs = m.graphics;
  std::string_view s(text);
  Direction d = direction_of(m.fonts.settings.text_vector);
  Scale sc = scale_of(*f);
  std::vector<long> at = advances(*f, s);
  double px = gs.settings.origin.xcoord + gs.settings.position.xcoord;
  double py = gs.settings.origin.ycoord + gs.settings.position.ycoord;
  Plotter p{gs.fb, gs.settings.color};
  // Upright raster text starts every cell on a whole pixel, so its glyphs go row by row.
  const bool upright = d.ux == 1 && d.uy == 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    const FontGlyph& g = glyph_of(*f, static_cast<unsigned char>(s[k]));
    double ox = px + at[k] * d.ux, oy = py + at[k] * d.uy;
    if (f->vector) draw_vector_glyph(p, g, sc, ox, oy, d);
    else if (upright) glyphs::draw_upright(p, *f, g, std::lround(ox), std::lround(oy));
    else glyphs::draw_sampled(p, *f, g, ox, oy, d);
  }
  long extent = at.back();
  gs.settings.position.xcoord = static_cast<int16_t>(gs.settings.position.xcoord + std::lround(extent * d.ux));
  gs.settings.position.ycoord = static_cast<int16_t>(gs.settings.position.ycoord + std::lround(extent * d.uy));
  if (p.written > 0) ++gs.frame_generation;
  // Charged once at the end, so the backend never sees half a string.
  m.spend(Cost::call);
  m.spend(Cost::pixel, p.written);
}

}  // namespace platform
