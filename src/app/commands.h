// Keyboard commands: one waiting key carried out as one command.
#pragma once

#include <cstdint>

#include "globals/tool_code.h"

namespace app {

// Reads exactly one key, carries out its command and answers the tool code current afterwards.
globals::Tool select_style(globals::Tool type1);

}  // namespace app
