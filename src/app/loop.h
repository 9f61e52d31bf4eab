// State of main kept across the passes of the main loop.
#pragma once

#include <cstdint>

#include "globals/tool_code.h"

namespace app {

struct Loop {
  globals::Tool type = globals::Tool::lined_rectangle;     // the current tool
  globals::Tool oldtype = globals::Tool::lined_rectangle;  // the tool to return to when quit is declined
  int16_t lb = 0, rb = 0, h = 0, v = 0;
  int16_t oldh = 0, oldv = 0;
  uint8_t esc_flag = 0;
};
inline Loop loop;

}  // namespace app
