// The emulated PC: one object holding every device, the graphics library's state and the clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/font_registry.h"
#include "platform/graphics/state.h"
#include "platform/machine/backend.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/costs.h"
#include "platform/machine/host.h"
#include "platform/machine/idle_watch.h"
#include "platform/machine/mouse.h"
#include "platform/machine/pc.h"
#include "platform/machine/program_snapshot.h"
#include "platform/machine/speaker.h"

namespace platform {

// The C library's pseudo-random generator, our own so that runs repeat on every platform.
struct RandomState {
  uint32_t seed = 1;
};

// The longest single step of emulated time that spend will take (about 146 years).
inline constexpr double k_longest_step_ns = 0x1p62;

struct Machine {
  Clock clock;
  GraphicsState graphics;
  FontRegistry fonts;
  MouseDriver mouse;
  Console console;
  Speaker speaker;
  RandomState random;
  // How the program waits for input (a script's wait idle).
  IdleWatch idle_watch;

  Backend* backend = nullptr;
  uint64_t next_sync_ns = 0;
  // The part of a nanosecond that a scaled cost left over: kept, so that at any speed every
  // operation still moves time on (a busy wait on the clock always ends).
  double spend_remainder_ns = 0.0;
  // Where text goes in text mode (standard output unless a test captures it).
  std::function<void(std::string_view)> text_out;
  // The bundled font directory (--fonts DIR), like an environment setting of the PC.
  std::string font_directory;
  // The program's own globals, reported by the program for the state file (set_state_reporter).
  std::function<StateReport()> program_state;
  // The program's globals for snapshots, and the host's services around the PC (none in tests).
  ProgramSnapshot program_snapshot;
  HostServices* host = nullptr;
  // What the program is doing (enter_phase, safe_point), for the host's services.
  Phase phase = Phase::starting;
  // The backend waits for input in a blocked key read (Backend::wait_for_input), rather than
  // taking its turn at a sync: input heard now comes at an exact time, not at a sync's.
  bool in_input_wait = false;
  // The main loop's passes so far (safe_point): none while the program is still starting up, its
  // title included.
  uint64_t safe_points = 0;
  // Hears each change of what the speaker sounds, as it happens: the run's audio outputs, when
  // one was asked for. The machine itself keeps no record, so a long run needs no more memory.
  std::function<void(const ToneChange&)> tone_listener;

  Machine();

  // Advance emulated time by the cost of `units` operations of one kind; lets the backend run
  // when a sync interval has passed. Inline: the per-pixel operations charge through here, and
  // at the normal speed the cost is whole nanoseconds with nothing left over.
  void spend(Cost kind, uint64_t units = 1) {
    if (clock.cost_scale == 1.0 && spend_remainder_ns == 0.0) {
      clock.now_ns += static_cast<uint64_t>(k_costs.of(kind)) * units;
      if (clock.now_ns >= next_sync_ns && backend != nullptr) sync_backend();
      return;
    }
    spend_scaled(kind, units);
  }
  // Advance emulated time to t (never backwards), syncing the backend on the way.
  void advance_to(uint64_t t_ns);
  // spend's other paths: a scaled cost with its fraction kept, and the backend's turn.
  void spend_scaled(Cost kind, uint64_t units);
  void sync_backend();
  // The backend waits for input; the end of the run (a closed window, the end of a script) is
  // told to the host before it unwinds the program.
  void wait_for_input();
  // Tells the idle watch and the host that the program reads its input.
  void input_read(InputRead read) {
    idle_watch.polled(*this);
    if (host != nullptr) host->input_wait(*this, read);
  }
  // Tell the backend about a change of the speaker's sound.
  void speaker_changed();
};

// The program's text and the host's one-line reports share standard output: a report, and the
// end of the run, first end a line the program's text left open (as a DOS prompt would).
void end_stdout_line();

namespace detail {
inline Machine* current_machine = nullptr;
}

// The machine the program is running on. Bound by MachineBinding; one at a time.
inline Machine& machine() { return *detail::current_machine; }

class MachineBinding {
 public:
  explicit MachineBinding(Machine& m);
  ~MachineBinding();
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;

 private:
  Machine* previous_;
};

}  // namespace platform
