// The quit prompt: a box asking "Y or N".
#pragma once

#include <cstdint>

namespace app {

// 1 when the user answers yes, 0 for no (the screen under the box is restored and the preview of
// `type` is shown again).
uint8_t quit_prompt(int16_t type);

}  // namespace app
