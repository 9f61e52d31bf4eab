// The emulated PC's cost table: how much emulated time each kind of operation takes.
#pragma once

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

// Tuned: an idle main-loop pass (one mouse status interrupt and one key test) costs 90 us; a
// title sweep (about 104 steps of two image puts and two palette writes) takes about 1.5 s.
struct CostTable {
  // nanoseconds per unit, indexed by Cost
  uint32_t ns[static_cast<int>(Cost::count_)] = {
      2000,  // call
      400,   // pixel
      400,   // pixel_read
      2000,  // port: an 8-bit ISA I/O cycle plus the instruction
      50000, // interrupt: the mouse driver's entry, register save and state lookup
      40000, // key_test
      20000, // key_read
      6000,  // palette_entry: one DAC register
      2000,  // clock_read
      30000, // text_cell
      7000000,  // retrace_wait: half a 70 Hz frame on average, so the DAC changes without snow
  };
  uint32_t of(Cost c) const { return ns[static_cast<int>(c)]; }
};

inline constexpr CostTable k_costs{};

}  // namespace platform
