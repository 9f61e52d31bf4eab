// What the host adds around the emulated PC (save, open, undo, redo, captures): services the
// program never sees, reached at the main loop's safe point, from the backends' host keys, and as
// emulated time passes.
#pragma once

#include <string>

#include "platform/machine/keys.h"
#include "platform/machine/speaker.h"

namespace platform {

struct Machine;

class HostServices {
 public:
  virtual ~HostServices() = default;
  // The main loop is between commands: no dialog, prompt, help page or multi-press tool runs.
  virtual void safe_point(Machine& m) = 0;
  // A host key was pressed (in a dialog too); its work waits for the next safe point.
  virtual void host_key(Machine& m, HostKey key) = 0;
  // A file was dropped on the window; it opens at the next safe point.
  virtual void open_file(Machine& m, const std::string& path) = 0;
  // Emulated time has moved on (at every sync of the backend, and before a key read waits):
  // the screen may have changed.
  virtual void time_passed(Machine& m) { (void)m; }
  // The speaker changed what it sounds, at change.time_ns.
  virtual void tone_changed(Machine& m, const ToneChange& change) { (void)m; (void)change; }
};

}  // namespace platform
