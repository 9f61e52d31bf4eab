// Font selection: the option string of _setfont and the choice among the registered faces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/font_registry.h"

namespace platform {

// What an option string asks for. Numbers saturate at 32767; -1 means not given.
struct FontOptions {
  bool has_face = false;
  std::string face;          // t'face'
  int height = -1;           // hN
  int width = -1;            // wN
  int number = -1;           // nN: the N-th registered font, from 1
  bool best = false;         // b
  bool fixed_only = false;   // f
  bool proportional_only = false;  // p
  bool raster_only = false;  // r
  bool vector_only = false;  // v
};

// Letters are case-insensitive; anything that is not an option (blanks, commas) is skipped.
FontOptions parse_font_options(std::string_view options);

struct FontChoice {
  int index = -1;                              // into the faces; -1 when nothing fits
  int16_t scaled_height = 0, scaled_width = 0;  // the cell a vector font is drawn in
};

// Without b the face (if named), height and width must match exactly (a vector font matches
// every size); with b the named face if one is registered, then the nearest height, then the
// nearest width, an exact raster face before a vector one, the first registered on a tie.
FontChoice choose_font(const std::vector<FontFace>& faces, const FontOptions& options);

// The width a size request is compared with: the fixed pitch, else the average width.
int16_t nominal_width(const FontFace& face);

}  // namespace platform
