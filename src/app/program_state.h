// One reset for the whole program's state, so every run starts from the program image's values.
#pragma once

namespace app {

// Every subsystem's globals back to their initial values: the application core and its buffers,
// the main loop, the palette walk, and the toolbox's key and sound state. A subsystem that gains
// state of its own adds it here.
void reset_program_state();

}  // namespace app
