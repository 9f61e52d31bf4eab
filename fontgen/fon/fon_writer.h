// Writer of Windows font files: .FNT resources (2.0 and 3.0, raster and vector) and the NE
// .FON file that holds them. Used by fontgen and by the tests' fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/font_registry.h"

namespace fontgen {

using Bytes = std::vector<uint8_t>;

// One .FNT resource of `face`: version 0x200 or 0x300. Raster glyphs are stored in byte
// columns; vector glyphs' strokes as given (offsets from the stroke data's start).
Bytes write_fnt(const platform::FontFace& face, uint16_t version = 0x0200);

// An NE .FON file: a font directory and the font resources, named `module` with the
// description `description` (by custom "FONTRES 100,96,96 : Face sizes").
Bytes write_fon(const std::vector<Bytes>& fnts, const std::string& module,
                const std::string& description);

}  // namespace fontgen
