// fontgen: writes the bundled .FON files. Raster faces are rasterised from TrueType outlines
// with FreeType in one-bit mode (no anti-aliasing, as on a 16-colour screen); vector faces are
// converted from Hershey stroke data (.jhf).
//
// Usage: fontgen OUTDIR TRUETYPE_DIR HERSHEY_DIR
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fon_writer.h"

namespace {

using platform::FontFace;
using platform::FontGlyph;

// Cell heights of the raster strikes: one near every size the program asks for.
constexpr int k_strikes[] = {8, 10, 12, 15, 18, 20, 25, 30, 38, 42};

// Windows code page 1252 from 0x80 to 0x9F (0 where the code page has no character).
constexpr uint16_t k_cp1252_high[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

unsigned unicode_of(int code) {
  if (code >= 0x80 && code < 0xA0) return k_cp1252_high[code - 0x80];
  return static_cast<unsigned>(code);
}

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "fontgen: " << message << "\n";
  std::exit(1);
}

void write_file(const std::string& path, const fontgen::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + path);
}

// A strike's resource: 2.0 while every offset fits 16 bits, else 3.0.
fontgen::Bytes resource_of(const FontFace& f) {
  fontgen::Bytes b = fontgen::write_fnt(f, 0x0200);
  if (b.size() > 0xFFFF) b = fontgen::write_fnt(f, 0x0300);
  return b;
}

void finish_widths(FontFace& f) {
  long sum = 0;
  int widest = 0;
  for (const FontGlyph& g : f.glyphs) {
    sum += g.width;
    widest = std::max<int>(widest, g.width);
  }
  f.avgwidth = static_cast<int16_t>(std::lround(static_cast<double>(sum) / f.glyphs.size()));
  f.maxwidth = static_cast<int16_t>(widest);
}

// ---- raster faces ------------------------------------------------------------------------------

struct RasterSource {
  const char* file;       // TrueType file in TRUETYPE_DIR
  const char* face;       // face name in the .FON
  const char* out;        // output file name
  uint8_t pitch_and_family;  // bit 0 set: proportional; family in the high nibble
  bool fixed;
};

// One glyph rendered into a cell `height` pixels high with the baseline at `ascent`.
FontGlyph render_glyph(FT_Face face, unsigned code, int height, int ascent, int fixed_width) {
  FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0) index = FT_Get_Char_Index(face, '?');
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
    fail("cannot render a glyph");
  FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  int advance = static_cast<int>((slot->advance.x + 32) >> 6);
  int left = slot->bitmap_left;
  int shift = left < 0 ? -left : 0;  // ink left of the origin moves into the cell
  int width = fixed_width != 0 ? fixed_width
                               : std::max({1, advance, left + shift + static_cast<int>(bm.width)});
  FontGlyph g;
  g.width = static_cast<int16_t>(width);
  int stride = (width + 7) / 8;
  g.bitmap.assign(static_cast<std::size_t>(stride) * height, 0);
  for (unsigned r = 0; r < bm.rows; ++r) {
    int y = ascent - slot->bitmap_top + static_cast<int>(r);
    if (y < 0 || y >= height) continue;
    const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
    for (unsigned c = 0; c < bm.width; ++c) {
      if (!(row[c / 8] & (0x80 >> (c % 8)))) continue;
      int x = left + shift + static_cast<int>(c);
      if (x < 0 || x >= width) continue;
      g.bitmap[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return g;
}

// The largest pixel size whose ascender and descender fit the cell.
int pixel_size_for(FT_Face face, int height, int& ascent, int& descent) {
  for (int ppem = height; ppem > 1; --ppem) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) fail("cannot size a face");
    ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    if (ascent + descent <= height) return ppem;
  }
  fail("no pixel size fits");
}

FontFace raster_strike(FT_Face face, const RasterSource& src, int height) {
  int asc = 0, desc = 0;
  int ppem = pixel_size_for(face, height, asc, desc);
  FontFace f;
  f.facename = src.face;
  f.copyright = "Liberation 2, (c) 2010 Google, (c) 2012 Red Hat; SIL OFL 1.1";
  f.pixheight = static_cast<int16_t>(height);
  f.ascent = static_cast<int16_t>(height - desc);  // spare rows go above the ascender
  f.internal_leading = static_cast<int16_t>(height - ppem);
  f.points = static_cast<int16_t>(std::lround(ppem * 72.0 / 96.0));
  f.pitch_and_family = src.pitch_and_family;
  f.charset = 0;  // ANSI
  f.first_char = 32;
  f.last_char = 255;
  f.default_char = '?';
  int fixed_width = 0;
  if (src.fixed) {
    FT_Load_Char(face, 'M', FT_LOAD_TARGET_MONO);
    fixed_width = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    f.pixwidth = static_cast<int16_t>(fixed_width);
  }
  for (int code = f.first_char; code <= f.last_char; ++code) {
    unsigned u = unicode_of(code);
    f.glyphs.push_back(render_glyph(face, u != 0 ? u : '?', height, f.ascent, fixed_width));
  }
  finish_widths(f);
  return f;
}

void write_raster_face(FT_Library lib, const std::string& ttf_dir, const std::string& out_dir,
                       const RasterSource& src) {
  FT_Face face;
  std::string path = ttf_dir + "/" + src.file;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) fail("cannot open " + path);
  std::vector<fontgen::Bytes> resources;
  std::string description = std::string("FONTRES 100,96,96 : ") + src.face;
  for (int h : k_strikes) {
    resources.push_back(resource_of(raster_strike(face, src, h)));
    description += " " + std::to_string(h);
  }
  FT_Done_Face(face);
  std::string module = src.out;
  module = module.substr(0, module.find('.'));
  write_file(out_dir + "/" + src.out, fontgen::write_fon(resources, module, description));
}

// ---- vector faces ------------------------------------------------------------------------------

struct HersheyGlyph {
  int left = 0, right = 0;
  std::vector<std::pair<int, int>> points;  // pen-up as {k_up, k_up}
};
constexpr int k_up = 1 << 20;

// A .jhf file: per glyph a 5-digit number, a 3-digit count of coordinate pairs (the first pair
// being the left and right bounds), then the pairs, letters offset from 'R'; " R" lifts the pen.
// Long glyphs continue on the following lines.
std::vector<HersheyGlyph> read_jhf(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot open " + path);
  std::vector<HersheyGlyph> glyphs;
  std::string line, record;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    record += line;
    if (record.size() < 8) continue;
    int pairs = std::atoi(record.substr(5, 3).c_str());
    if (static_cast<int>(record.size()) < 8 + 2 * pairs) continue;
    HersheyGlyph g;
    g.left = record[8] - 'R';
    g.right = record[9] - 'R';
    for (int i = 1; i < pairs; ++i) {
      char x = record[8 + 2 * i], y = record[9 + 2 * i];
      if (x == ' ' && y == 'R') g.points.push_back({k_up, k_up});
      else g.points.push_back({x - 'R', y - 'R'});
    }
    glyphs.push_back(std::move(g));
    record.clear();
  }
  return glyphs;
}

struct VectorSource {
  const char* file;
  const char* face;
  const char* out;
  uint8_t pitch_and_family;
};

void push_step(std::vector<int8_t>& s, int dx, int dy) {
  // Steps stay within a signed byte and clear of the pen-up value.
  while (dx < -127 || dx > 127 || dy < -127 || dy > 127) {
    int sx = std::clamp(dx, -127, 127), sy = std::clamp(dy, -127, 127);
    s.push_back(static_cast<int8_t>(sx));
    s.push_back(static_cast<int8_t>(sy));
    dx -= sx;
    dy -= sy;
  }
  s.push_back(static_cast<int8_t>(dx));
  s.push_back(static_cast<int8_t>(dy));
}

// The baseline of the Hershey letters lies 9 units below their centre line.
constexpr int k_hershey_baseline = 9;

void write_vector_face(const std::string& jhf_dir, const std::string& out_dir,
                       const VectorSource& src) {
  std::vector<HersheyGlyph> hg = read_jhf(jhf_dir + "/" + src.file);
  if (hg.size() < 95) fail(std::string("too few glyphs in ") + src.file);
  hg.resize(95);  // ' ' .. '~'
  int top = 0, bottom = 0;
  for (const HersheyGlyph& g : hg)
    for (auto [x, y] : g.points)
      if (x != k_up) top = std::min(top, y), bottom = std::max(bottom, y);

  FontFace f;
  f.vector = true;
  f.facename = src.face;
  f.copyright = "Hershey fonts: Dr. A. V. Hershey, NBS; format James Hurt";
  f.pixheight = static_cast<int16_t>(bottom - top + 1);
  f.ascent = static_cast<int16_t>(k_hershey_baseline - top);
  f.points = static_cast<int16_t>(std::lround(f.pixheight * 72.0 / 96.0));
  f.pitch_and_family = src.pitch_and_family;
  f.first_char = 32;
  f.last_char = 126;
  f.default_char = '?';
  for (const HersheyGlyph& g : hg) {
    FontGlyph out;
    out.width = static_cast<int16_t>(g.right - g.left);
    int px = 0, py = 0;
    bool up = true;
    for (auto [x, y] : g.points) {
      if (x == k_up) {
        up = true;
        continue;
      }
      int cx = x - g.left, cy = y - top;
      if (up) out.strokes.push_back(platform::k_pen_up);
      push_step(out.strokes, cx - px, cy - py);
      px = cx;
      py = cy;
      up = false;
    }
    f.glyphs.push_back(std::move(out));
  }
  finish_widths(f);
  std::string module = src.out;
  module = module.substr(0, module.find('.'));
  write_file(out_dir + "/" + src.out,
             fontgen::write_fon({fontgen::write_fnt(f, 0x0200)}, module,
                                std::string("FONTRES 100,96,96 : ") + src.face));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fontgen OUTDIR TRUETYPE_DIR HERSHEY_DIR\n";
    return 2;
  }
  std::string out = argv[1], ttf = argv[2], jhf = argv[3];
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) fail("cannot start FreeType");
  const RasterSource raster[] = {
      {"LiberationMono-Regular.ttf", "Courier", "COURIER.FON", 0x30, true},
      {"LiberationSans-Regular.ttf", "Helv", "HELV.FON", 0x21, false},
      {"LiberationSerif-Regular.ttf", "Tms Rmn", "TMSRMN.FON", 0x11, false},
  };
  for (const RasterSource& r : raster) write_raster_face(lib, ttf, out, r);
  FT_Done_FreeType(lib);
  const VectorSource vector[] = {
      {"futural.jhf", "Modern", "MODERN.FON", 0x31},
      {"scripts.jhf", "Script", "SCRIPT.FON", 0x41},
      {"rowmand.jhf", "Roman", "ROMAN.FON", 0x11},
  };
  for (const VectorSource& v : vector) write_vector_face(jhf, out, v);
  return 0;
}
