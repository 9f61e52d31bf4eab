// What the host adds around the emulated PC (save, open, undo, redo): services the program never
// sees, reached at the main loop's safe point and from the backends' host keys.
#pragma once

#include <string>

#include "platform/machine/keys.h"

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
};

}  // namespace platform
