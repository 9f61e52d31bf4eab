// Registered fonts: the faces read from .FON/.FNT files and the current font's settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

namespace platform {

// A vector glyph's stroke commands are pairs of signed bytes (dx, dy), each relative to the
// previous point, starting at the top left of the cell with y downwards; the pair after the
// pen-up byte moves without drawing.
inline constexpr int8_t k_pen_up = -128;

struct FontGlyph {
  int16_t width = 0;               // advance in pixels (raster) or font units (vector)
  std::vector<uint8_t> bitmap;     // raster: rows of ((width + 7) / 8) bytes, MSB first
  std::vector<int8_t> strokes;     // vector: the glyph's stroke commands
};

struct FontFace {
  bool vector = false;
  std::string facename;
  std::string filename;
  std::string copyright;
  int16_t pixheight = 0, pixwidth = 0, avgwidth = 0, maxwidth = 0, ascent = 0;
  int16_t points = 0, weight = 400;
  int16_t internal_leading = 0, external_leading = 0;
  int16_t vert_res = 96, horiz_res = 96;
  uint8_t charset = 0, pitch_and_family = 0;
  bool italic = false;
  uint8_t first_char = 0, last_char = 0, default_char = 0;  // default_char: absolute code
  std::vector<FontGlyph> glyphs;   // first_char .. last_char
};

// The current font and how text is written with it. A session snapshot carries them whole.
struct FontSettings {
  int current = -1;                // index into the registry's faces, -1 when no font is set
  int16_t scaled_height = 0, scaled_width = 0;  // a vector font's requested cell
  xycoord text_vector{1, 0};
};

struct FontRegistry {
  std::vector<FontFace> faces;
  FontSettings settings;
};

}  // namespace platform
