// Helpers shared by the graphics library's files: the current machine's state, colour clamping,
// view-to-physical conversion and the one place where an operation charges its emulated time.
#pragma once

#include <cstdint>

#include "platform/graphics/private/raster.h"
#include "platform/machine/machine.h"

namespace platform::gfx {

// Colour indices outside 0..15 (negatives too) act as 15.
inline uint8_t clamp_color(int16_t color) { return (color < 0 || color > 15) ? 15 : static_cast<uint8_t>(color); }

// View coordinates to physical ones, in 32 bits so that nothing wraps.
inline int phys_x(const GraphicsState& g, int16_t x) { return g.settings.origin.xcoord + static_cast<int>(x); }
inline int phys_y(const GraphicsState& g, int16_t y) { return g.settings.origin.ycoord + static_cast<int>(y); }

// A plotter in the current colour, line style and fill mask.
inline raster::Plotter plotter(GraphicsState& g) {
  return raster::Plotter{g.fb, g.settings.color, g.settings.linestyle, g.settings.fill_solid ? nullptr : &g.settings.fillmask, 0};
}

// Charges one call plus `pixels` written, once, after the operation is complete (so the
// backend's sync never sees half a figure), and marks the frame changed if anything was written.
inline void finish(Machine& m, uint64_t pixels) {
  if (pixels > 0) {
    ++m.graphics.frame_generation;
    m.spend(Cost::call);
    m.spend(Cost::pixel, pixels);
  } else {
    m.spend(Cost::call);
  }
}

}  // namespace platform::gfx
