// Screenshots: the framebuffer as an 8-bit indexed PNG with the current palette.
#pragma once

#include <string>

#include "platform/graphics/state.h"
#include "platform/headless/output_file.h"

namespace platform {

// Writes the 640x480 framebuffer with its palette, whole or not at all (see OutputFile).
WriteResult write_screenshot_png(const std::string& path, const GraphicsState& graphics);

}  // namespace platform
