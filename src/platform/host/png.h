// Screenshots: the framebuffer as an 8-bit indexed PNG with the current palette.
#pragma once

#include <string>

#include "platform/graphics/state.h"

namespace platform {

// Writes the 640x480 framebuffer with its palette; false (and nothing left behind) on failure.
bool write_screenshot_png(const std::string& path, const GraphicsState& graphics);

}  // namespace platform
