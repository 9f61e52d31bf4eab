// Keyboard commands: one waiting key carried out as one command.
#pragma once

#include <cstdint>

namespace app {

// Reads exactly one key, carries out its command and answers the tool code current afterwards.
int16_t select_style(int16_t type1);

}  // namespace app
