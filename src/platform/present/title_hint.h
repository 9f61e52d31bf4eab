// When the overlay says how to leave the title: the program shows its title at start-up until a
// key is pressed, and a user who does not know that sees only an animation. After a few quiet
// seconds there, the overlay names a key that starts the program.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace platform::present {

// Real time (of the backend's clock) without input before the hint shows.
inline constexpr uint64_t k_title_hint_quiet_ms = 5000;

// What the user's input has done to the PC so far: it changes with every move, press, release
// and key the backends deliver.
struct InputMark {
  int host_x = 0, host_y = 0;
  uint16_t presses_left = 0, presses_right = 0, releases_left = 0, releases_right = 0;
  size_t keys_waiting = 0;
  bool operator==(const InputMark&) const = default;
};

InputMark input_mark(const Machine& m);

struct TitleHint {
  bool started = false;
  uint64_t quiet_since_ms = 0;
  InputMark mark;
};

// Whether the hint shows now: the program is in its title and has not reached its main loop yet
// (a title that F2 replays is the user's own doing), no key is waiting, and nothing came in for
// k_title_hint_quiet_ms. Called as time passes; the first call starts the quiet time.
bool title_hint_shows(TitleHint& h, const Machine& m, uint64_t now_ms);

}  // namespace platform::present
