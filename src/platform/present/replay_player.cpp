// Watching a replay: the keys, the speed and the bar (replay_player.h).
#include "platform/present/replay_player.h"

#include <algorithm>
#include <cstdio>

namespace platform::present {

namespace {

// The == tests hold because 0.25 and 0.5 are exact in binary; any other speed is cut to a whole
// number, so 1.5 would read "1x".
std::string speed_text(double speed) {
  if (speed == 0.25) return "1/4x";
  if (speed == 0.5) return "1/2x";
  return std::to_string(static_cast<int>(speed)) + "x";
}

}  // namespace

// Part seconds are dropped: 59.9 s reads "0:59", and 3725 s reads "1:02:05".
std::string replay_clock_text(uint64_t ns) {
  const uint64_t s = ns / 1000000000ULL;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                  static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                  static_cast<unsigned long long>(s % 60));
  }
  return text;
}

uint64_t ReplayPlayer::target() const {
  // Clamped before the cast, since converting a negative or too large double to an unsigned
  // integer is undefined.
  return static_cast<uint64_t>(std::clamp(at_ns, 0.0, static_cast<double>(length_ns)));
}

void ReplayPlayer::key(ReplayKey k) {
  const double length = static_cast<double>(length_ns);
  const double step = static_cast<double>(k_replay_step_ns);
  switch (k) {
    case ReplayKey::pause:
      // Resuming at the end rewinds first; otherwise the next advance would pause again at once.
      if (paused && target() >= length_ns) at_ns = 0.0;
      paused = !paused;
      break;
    case ReplayKey::back: at_ns = std::clamp(at_ns - step, 0.0, length); break;
    case ReplayKey::forward: at_ns = std::clamp(at_ns + step, 0.0, length); break;
    case ReplayKey::start: at_ns = 0.0; break;
    case ReplayKey::end: at_ns = length; break;
    case ReplayKey::faster:
      // speed is an index into k_replay_speeds, so it stops at either end of the table.
      if (speed + 1 < k_replay_speeds.size()) ++speed;
      break;
    case ReplayKey::slower:
      if (speed > 0) --speed;
      break;
    case ReplayKey::leave: left = true; break;
  }
}

void ReplayPlayer::advance(double real_ns) {
  if (paused) return;
  // Real time is scaled by the speed: 16 ms at 0.25 moves the replay 4 ms.
  at_ns = std::clamp(at_ns + real_ns * k_replay_speeds[speed], 0.0, static_cast<double>(length_ns));
  if (target() >= length_ns) paused = true;
}

ReplayBar ReplayPlayer::bar(uint64_t position_ns) const {
  ReplayBar b;
  const uint64_t at = std::min(position_ns, length_ns);
  // A replay of no length shows a full bar instead of dividing by zero.
  b.fraction = length_ns == 0 ? 1.0 : static_cast<double>(at) / static_cast<double>(length_ns);
  b.text = "Replay " + replay_clock_text(at) + " / " + replay_clock_text(length_ns) + "  " +
           speed_text(k_replay_speeds[speed]) + (paused ? "  paused" : "") + "   (Space, Left/Right, +/-, Esc)";
  return b;
}

}  // namespace platform::present
