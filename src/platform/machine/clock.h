// Emulated time: one clock in nanoseconds since power-on, and the PC clocks derived from it.
#pragma once

#include <cstdint>

namespace platform {

// The timer interrupt runs at 1193180 / 65536 Hz: one tick is about 54.9 ms.
inline constexpr uint64_t k_pit_hz = 1193180;
inline constexpr uint64_t k_tick_ns = 65536ULL * 1000000000ULL / k_pit_hz;

struct Clock {
  uint64_t now_ns = 0;        // emulated nanoseconds since power-on
  double cost_scale = 1.0;    // --speed X divides every cost by X
  int64_t time_of_day_base = 0;  // seconds since 1970 at power-on (host time or --seed)

  // Timer ticks since power-on.
  uint64_t ticks() const { return now_ns / k_tick_ns; }
  // The standard library's elapsed-time clock: milliseconds, advancing only once a tick.
  int32_t elapsed_ms() const { return static_cast<int32_t>(ticks() * k_tick_ns / 1000000ULL); }
  // The time of day in seconds.
  int64_t time_of_day() const { return time_of_day_base + static_cast<int64_t>(now_ns / 1000000000ULL); }
};

}  // namespace platform
