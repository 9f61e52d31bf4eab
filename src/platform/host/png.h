// The PNG codec: 8-bit indexed pictures (colour type 3) read and written, and screenshots of the
// framebuffer with the current palette, so tests read palette indices back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/state.h"
#include "platform/host/output_file.h"

namespace platform {

// An indexed picture: one palette index per pixel and the palette's colours.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;                 // rows of width
  std::vector<std::array<uint8_t, 3>> palette;  // red, green, blue per entry
};

// Writes image as an 8-bit indexed PNG, whole or not at all (see OutputFile).
WriteResult write_indexed_png(const std::string& path, const IndexedImage& image,
                              Replacing replacing = Replacing::allowed);
// Reads an 8-bit indexed PNG; nullopt when the file is missing, damaged or of another kind.
std::optional<IndexedImage> read_indexed_png(const std::string& path);

// The 640x480 framebuffer with its palette as 8-bit colours.
IndexedImage screenshot_image(const GraphicsState& graphics);
// Writes screenshot_image, whole or not at all (see OutputFile).
WriteResult write_screenshot_png(const std::string& path, const GraphicsState& graphics,
                                 Replacing replacing = Replacing::allowed);

}  // namespace platform
