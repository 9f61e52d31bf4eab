// The application core's global drawing state and fixed image buffers. They sit below every
// subsystem, so workspace, tools, dialogs, palette and fonts read them without including app/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"

namespace globals {

// The global drawing state, with the values it has when the program starts.
struct Core {
  int16_t XSCREEN = 263;  // half-width of the limits put on a drawing press
  int16_t YSCREEN = 193;  // half-height of those limits
  int16_t MX = 369;       // the focus point, physical pixels: the drawing area's logical origin,
  int16_t MY = 242;       // starting at its middle (workspace::k_home_x, k_home_y)
  int16_t size = 5;       // size number of the user's font
  int16_t font1 = 3;      // font number of the user's font
  int8_t ipick = 1;       // selected mask of fillmask_table
  uint8_t fill_on = 0;    // filled figures and flood fill use the selected mask
  std::array<uint8_t, 5 * 8> fillmask_table{};  // five 8x8 fill patterns, all zero until made
  int16_t bshape = 1;     // brush shape
  int16_t bsize = 10;     // brush size
  uint8_t clearscreen = 0;  // clear mode: a drawing press clears the drawing area
  uint8_t soundon = 0;    // a drawing press plays a short note
  uint8_t mirror_on = 1;  // eight-fold symmetry for lines and the brush
  uint8_t scroll_flag = 1;  // the title animation also recolours palette index 1
  int16_t oldcolor = 1;
  int16_t border = 15;    // flood fill's boundary colour and the drawing area's frame colour
  int16_t mtype = 1;      // remap rule of the remap tool
  uint16_t saved_linestyle = 0xFFFF;  // the library's line style at start-up: solid
  int16_t draw_color = 0;  // the last drawing colour picked in the colour bar
  std::array<uint8_t, 16> color_used{};  // palette indices drawing presses have drawn with
  platform::videoconfig video_config{};
  platform::_fontinfo font_info{};
};
inline Core core;

// Fixed image buffers that live for the whole run.
struct Buffers {
  alignas(64) std::array<std::byte, 1200> shapebox_buffer{};
  // The text tool's strip: sized once at start-up, when the fonts are known, for the widest strip
  // at the tallest font (tools::size_char_buffer).
  std::vector<std::byte> char_buffer;
  alignas(64) std::array<std::byte, 3000> title_buffer{};
  alignas(64) std::array<std::byte, 50000> screen_buffer{};
};
inline Buffers buffers;

// Makes the selected mask of fillmask_table the library's fill mask.
inline void select_fill_mask() {
  platform::_setfillmask(&core.fillmask_table[static_cast<size_t>(core.ipick) * 8]);
}

}  // namespace globals
