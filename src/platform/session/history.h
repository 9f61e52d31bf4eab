// Undo and redo: a step is kept before every change to the drawing a person makes, found by
// comparing the drawing area (the program's, frame included) and the palette at each safe point
// with the last step's. The tool column, colour bar, top strip and readout show tool settings,
// which undo leaves as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/session/snapshot.h"

namespace platform {

struct Machine;

class History {
 public:
  // Steps beyond either limit drop the oldest.
  explicit History(size_t byte_limit = size_t{64} << 20, size_t depth_limit = 1000);

  // Called once a pass at the safe point: a change since the last one becomes a step, except
  // while the left button is held (a held drawing press is one step, ended by its release).
  void observe(Machine& m);
  // Replaces the session whole with a checked snapshot (a saved session opened), as one step
  // that brings the whole of the present session back.
  void replace_whole(Machine& m, const Snapshot& next);
  // False when there is nothing to undo or redo.
  bool undo(Machine& m);
  bool redo(Machine& m);

  size_t undo_depth() const { return undo_.size(); }
  size_t redo_depth() const { return redo_.size(); }
  size_t bytes() const { return bytes_; }

 private:
  struct Run {
    uint32_t offset, length;
  };
  struct Step {
    std::vector<Run> runs;        // screen positions this step changed
    std::vector<uint8_t> pixels;  // the other side's pixels at those runs
    std::array<uint32_t, 16> palette{};
    std::vector<uint8_t> program;  // the other side's globals, drawing scope
    std::optional<Snapshot> whole;  // instead of the above: the whole other side
    size_t size() const;
  };

  void start(const Machine& m);
  bool drawing_changed(const Machine& m) const;
  void commit(Machine& m);
  void swap(Machine& m, Step& step);
  void push_undo(Step step);
  void sync_mirror(const Machine& m);

  size_t byte_limit_, depth_limit_;
  std::deque<Step> undo_, redo_;
  size_t bytes_ = 0;
  bool started_ = false;
  bool open_ = false;  // a change seen while the left button is held, not yet a step
  std::vector<uint8_t> mirror_;  // the screen at the last step or start
  std::array<uint32_t, 16> mirror_palette_{};
  std::vector<uint8_t> program_before_;  // the drawing globals at the last safe point
  uint64_t seen_frame_ = 0, seen_palette_ = 0;
  uint16_t seen_buttons_ = 0;
};

}  // namespace platform
