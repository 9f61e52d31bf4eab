// The program's globals for the host's snapshots (undo, redo, save, open).
#pragma once

namespace app {

// Gives the bound machine the program's snapshot hooks: every global by name, with the values
// it can hold, so that a restored snapshot can never put a global out of its range.
void register_globals_snapshot();

}  // namespace app
