// The program's globals as reported for the state file of a scripted run.
#pragma once

#include "platform/machine/pc.h"

namespace app {

// The globals of the core, the palette walk and the main loop, by name.
platform::StateReport state_report();
// Makes the PC ask state_report whenever a state file is written.
void register_state_report();

}  // namespace app
