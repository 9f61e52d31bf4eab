// Tool codes: what a drawing press does. The values are the ones keys, the tool column and the
// quit prompt have always used, so they stay as they are.
#pragma once

#include <cstdint>

namespace globals {

enum class Tool : int16_t {
  none = -1,               // a press on the tool column's gaps
  lined_rectangle = 1,     // r, button 1
  lined_ellipse = 2,       // e, button 2
  quit = 3,                // Esc, the Quit button: the main loop opens the quit prompt
  solid_ellipse = 4,       // E
  filled_rectangle = 5,    // R
  lines = 6,               // L: lines to the focus point, mirrored in mirror mode
  no_tool = 7,             // g: presses draw nothing
  text = 8,                // the "A" button
  brush = 25,              // p, the brush button
  flood_fill = 99,         // f
  remap = 100,             // Alt-F2 after its prompt
  spiral = 111,            // Alt-F8
  arc = 666,               // Ctrl-F2
  pie = 667,               // Ctrl-F3
};

}  // namespace globals
