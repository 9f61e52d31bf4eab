// The emulated PC's cost table: how much emulated time each kind of operation takes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// Every platform operation charges one of these. The values are tuned once so that the
// program feels like a 1990 VGA PC (an idle main-loop pass near 100 us, a title sweep of
// one to two seconds, a visible but quick flood fill of the drawing area).
enum class Cost : uint8_t {
  call,           // entering any library or driver routine
  pixel,          // one pixel written by a primitive, a fill or an image put
  pixel_read,     // one pixel read by _getimage or _getpixel
  port,           // one IN or OUT instruction
  interrupt,      // one software interrupt (the mouse driver's int 0x33)
  key_test,       // kbhit: a BIOS keyboard status call
  key_read,       // getch: a BIOS keyboard read
  palette_entry,  // one DAC register written
  clock_read,     // reading the elapsed-time clock
  text_cell,      // one 8x16 text cell drawn by _outtext
  retrace_wait,   // a palette load waiting for the vertical retrace
  count_
};

struct CostOf {
  Cost kind;
  uint32_t ns;  // nanoseconds per unit
};

// Tuned: an idle main-loop pass (one mouse status interrupt and one key test) costs 90 us; a
// title sweep (about 104 steps of two image puts and two palette writes) takes about 1.5 s.
inline constexpr std::array<CostOf, static_cast<size_t>(Cost::count_)> k_cost_list = {{
    {Cost::call, 2000},
    {Cost::pixel, 400},
    {Cost::pixel_read, 400},
    {Cost::port, 2000},          // an 8-bit ISA I/O cycle plus the instruction
    {Cost::interrupt, 50000},    // the mouse driver's entry, register save and state lookup
    {Cost::key_test, 40000},
    {Cost::key_read, 20000},
    {Cost::palette_entry, 6000},  // one DAC register
    {Cost::clock_read, 2000},
    {Cost::text_cell, 30000},
    {Cost::retrace_wait, 7000000},  // half a 70 Hz frame on average, so the DAC changes without snow
}};

// Each kind in its own place, and none free: a busy wait on the clock must always end.
constexpr bool every_cost_given() {
  for (size_t i = 0; i < k_cost_list.size(); ++i) {
    if (k_cost_list[i].kind != static_cast<Cost>(i) || k_cost_list[i].ns == 0) return false;
  }
  return true;
}
static_assert(every_cost_given(), "each Cost needs its nanoseconds in k_cost_list, in the order of Cost, above 0");

struct CostTable {
  uint32_t of(Cost c) const { return k_cost_list[static_cast<size_t>(c)].ns; }
};

inline constexpr CostTable k_costs{};

}  // namespace platform
