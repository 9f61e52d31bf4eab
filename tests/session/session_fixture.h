// A machine with a stand-in program for the session tests: a drawing area, and two "globals"
// (a drawing one and a setting) that the snapshot hooks carry.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/machine.h"

namespace session_test {

struct FakeProgram {
  uint8_t drawing_global = 0;  // travels with undo, like the focus point
  uint8_t setting = 0;         // only in a whole snapshot, like the current tool
};

inline FakeProgram program;

// Hooks over FakeProgram: one byte per global; a value above 200 is out of range.
inline void install(platform::Machine& m) {
  program = {};
  m.program_snapshot.drawing_area = {100, 40, 200, 120};
  m.program_snapshot.save = [](platform::SnapshotScope scope) {
    std::vector<uint8_t> out{program.drawing_global};
    if (scope == platform::SnapshotScope::whole) out.push_back(program.setting);
    return out;
  };
  m.program_snapshot.restore = [](platform::SnapshotScope scope, std::span<const uint8_t> data, bool apply,
                                  std::string& error) {
    const size_t want = scope == platform::SnapshotScope::whole ? 2 : 1;
    if (data.size() != want) return error = "wrong size", false;
    for (uint8_t v : data) {
      if (v > 200) return error = "global out of range", false;
    }
    if (apply) {
      program.drawing_global = data[0];
      if (want == 2) program.setting = data[1];
    }
    return true;
  };
}

// Paints pixels as the library would: the framebuffer and its generation.
inline void paint(platform::Machine& m, int x, int y, uint8_t index) {
  m.graphics.fb.row(y)[x] = index;
  ++m.graphics.frame_generation;
}

inline uint8_t pixel(const platform::Machine& m, int x, int y) { return m.graphics.fb.row(y)[x]; }

}  // namespace session_test
