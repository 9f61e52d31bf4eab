// Watching a replay: what its keys do, how real time drives the making's time at the chosen
// speed, and the bar that says where it is. The window's replay and the page's share it; each
// maps its own keys to ReplayKey and moves the replay to target() every frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/present/overlay.h"

namespace platform::present {

enum class ReplayKey { pause, back, forward, start, end, faster, slower, leave };

// The speeds, slowest first: faster and slower step through them.
inline constexpr std::array<double, 9> k_replay_speeds = {0.25, 0.5, 1, 2, 4, 8, 16, 32, 64};
inline constexpr size_t k_replay_normal_speed = 2;
// What back and forward step by: a second of the making.
inline constexpr uint64_t k_replay_step_ns = 1000000000ULL;

struct ReplayPlayer {
  uint64_t length_ns = 0;  // the making's
  double at_ns = 0.0;      // the making's time it plays at
  size_t speed = k_replay_normal_speed;
  bool paused = false;
  bool left = false;  // leave: the watcher is done

  // Where the replay should stand now.
  uint64_t target() const;
  // Pause plays on again, and at the end from the start; back and forward step a second, start
  // and end go there, faster and slower change the speed (1/4x to 64x), leave leaves.
  void key(ReplayKey k);
  // Real time has passed: unless paused, the making plays on by it at the speed, and stands
  // still (paused) at its end, on the saved picture.
  void advance(double real_ns);
  // The bar for the replay standing at position_ns.
  ReplayBar bar(uint64_t position_ns) const;
};

// "1:05" (or "1:02:03" from an hour on) of a time in nanoseconds.
std::string replay_clock_text(uint64_t ns);

}  // namespace platform::present
