// A record's events played back into the machine: what the replays of a making share.
#pragma once

#include "platform/capture/input_record.h"

namespace platform {

struct Machine;

// Delivers a recorded mouse or keyboard event to the machine as the window delivered it, and
// tells the idle watch; false for the host's own events (undo, redo, open, note), which the
// player serves itself.
bool deliver_recorded_input(Machine& m, const RecordedEvent& e);

}  // namespace platform
