// What the host adds around the emulated PC (save, open, undo, redo, captures): services the
// program never sees, reached at the main loop's safe point, from the backends' host keys, and as
// emulated time passes.
#pragma once

#include <string>

#include "platform/machine/keys.h"
#include "platform/machine/pc.h"
#include "platform/machine/speaker.h"

namespace platform {

struct Machine;

// The program's reads of its input: each is an input wait, where the program stands between two
// of its steps and the screen shows what it has done so far.
enum class InputRead : uint8_t { mouse, key_test, key_read };

class HostServices {
 public:
  virtual ~HostServices() = default;
  // The main loop is between commands: no dialog, prompt, help page or multi-press tool runs.
  // The one place where the session may be restored.
  virtual void safe_point(Machine& m) = 0;
  // A host key was pressed, wherever the program is.
  virtual void host_key(Machine& m, HostKey key) = 0;
  // A file was dropped on the window.
  virtual void open_file(Machine& m, const std::string& path) = 0;
  // The program reads the mouse or the keyboard (after the read's cost, before its answer).
  virtual void input_wait(Machine& m, InputRead read) { (void)m; (void)read; }
  // The program went from one phase (m.phase before) into another (m.phase now).
  virtual void phase_changed(Machine& m, Phase from) { (void)m; (void)from; }
  // The program is about to end, by a closed window, a signal or the end of a script, or it
  // has ended: whatever was asked for is done now. Nothing after this reaches the host.
  virtual void ending(Machine& m) { (void)m; }
  // Emulated time has moved on (at every sync of the backend, and before a key read waits):
  // the screen may have changed.
  virtual void time_passed(Machine& m) { (void)m; }
  // The speaker changed what it sounds, at change.time_ns.
  virtual void tone_changed(Machine& m, const ToneChange& change) { (void)m; (void)change; }
};

}  // namespace platform
