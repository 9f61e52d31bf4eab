// The program's globals as reported for the state file of a scripted run.
#pragma once

#include <vector>

#include "platform/machine/machine.h"

namespace app {

// The globals of the core, the palette walk and the main loop, each as a JSON value.
std::vector<platform::StateEntry> state_report();
// Makes the bound machine ask state_report for its state file.
void register_state_report();

}  // namespace app
