// Reader of Windows font files: NE-format .FON files and bare .FNT resources (2.0 and 3.0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/graphics/font_registry.h"

namespace platform {

// Larger files are refused unread; no genuine font file comes near this.
inline constexpr std::size_t k_max_font_file_size = 8u << 20;

// Reads every font resource of a .FON file, or the one font of a bare .FNT resource. On success
// appends the faces to `out` and answers true. A damaged file appends nothing and answers false:
// every offset, count and size is checked against the data first.
bool read_font_file(std::span<const uint8_t> data, std::string_view filename,
                    std::vector<FontFace>& out);

// One .FNT resource.
bool read_fnt(std::span<const uint8_t> data, std::string_view filename, FontFace& face);

}  // namespace platform
