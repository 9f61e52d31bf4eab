// What the benchmarks of keeping the drawing put in the program's place: its snapshot hooks
// over the drawing area, and a drawing area full of detail (every pixel differs from its
// neighbours, the worst case for an undo step and for the PNG encoder).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/machine.h"

namespace bench {

// The drawing area and a few bytes of globals.
inline void install_program_stand_in(platform::Machine& m) {
  m.program_snapshot.drawing_area = {106, 45, 632, 440};
  m.program_snapshot.save = [](platform::SnapshotScope) { return std::vector<uint8_t>(64, 1); };
  m.program_snapshot.restore = [](platform::SnapshotScope, std::span<const uint8_t>, bool, std::string&) {
    return true;
  };
}

inline void scribble_drawing_area(platform::Machine& m, uint8_t seed) {
  for (int y = 45; y <= 440; ++y) {
    uint8_t* row = m.graphics.fb.row(y);
    for (int x = 106; x <= 632; ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 3 + seed) & 15);
  }
  ++m.graphics.frame_generation;
}

}  // namespace bench
