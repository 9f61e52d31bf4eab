// The quit prompt: a box asking "Y or N".
#pragma once

#include <cstdint>

#include "globals/tool_code.h"

namespace app {

// 1 when the user answers yes, 0 for no (the screen under the box is restored and the preview of
// `type` is shown again).
uint8_t quit_prompt(globals::Tool type);

}  // namespace app
