// The program's globals as the host's snapshots see them: registered by the program at start-up,
// used only at the main loop's safe point (undo, redo, save, open).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// drawing: what the drawing area depends on (undo and redo keep the tool settings as they are);
// whole: every global, so a saved session resumes exactly.
enum class SnapshotScope : uint8_t { drawing = 1, whole = 2 };

struct ProgramSnapshot {
  // The drawing area, frame included, physical pixels: what undo watches, what a save keeps
  // (its inside) and where an opened picture goes (its inside).
  struct Area {
    int16_t left = 0, top = 0, right = -1, bottom = -1;
  } drawing_area;
  std::function<std::vector<uint8_t>(SnapshotScope)> save;
  // Checks `data` whole; sets the globals only when every value is in range and `apply` is set.
  // False with a reason in `error` otherwise, and nothing changed.
  std::function<bool(SnapshotScope, std::span<const uint8_t> data, bool apply, std::string& error)>
      restore;
};

}  // namespace platform
