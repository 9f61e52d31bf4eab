// Whether the program is waiting for input with nothing pending, as a script's `wait idle` asks:
// blocked in a key read with no key queued, or doing nothing but poll the keyboard and mouse for
// a while. Fed by the program's reads of its input (Machine::input_read) and its key reads' waits.
#pragma once

#include <cstdint>

namespace platform {

struct Machine;

// Two polls further apart than this are not one wait: the program did other work in between
// (an idle main-loop pass polls every 40 to 50 us).
inline constexpr uint64_t k_poll_gap_ns = 5000000;  // 5 ms
// Polling with nothing drawn, sounded or typed for this long is waiting for input: longer than
// any pause a polling loop makes between the steps of its drawing.
inline constexpr uint64_t k_quiet_ns = 50000000;  // 50 ms

struct IdleWatch {
  // What the program shows and sounds; when any of it changes between two polls, it is busy.
  struct Output {
    uint64_t frame_generation = 0;
    uint64_t palette_generation = 0;
    double speaker_hz = 0.0;
    bool graphics_mode = false;
    bool operator==(const Output&) const = default;
  };

  Output seen;                  // at the last poll
  uint64_t quiet_since_ns = 0;  // the start of the present run of polls with nothing happening
  uint64_t last_poll_ns = 0;
  bool polled_once = false;
  bool blocked = false;  // in a key read with no key waiting

  // The program tested for a key, read one or read the mouse, just now.
  void polled(const Machine& m);
  // The program blocks in a key read: no key is waiting.
  void blocked_in_key_read(const Machine& m);
  // Input was given to the program at now_ns: what it does next is a reaction, not a wait.
  void input_came(uint64_t now_ns);
  // The program waits for input with nothing pending, at m's present time.
  bool idle(const Machine& m) const;
};

}  // namespace platform
