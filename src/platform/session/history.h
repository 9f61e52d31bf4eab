// Undo and redo: a step is kept for every change to the drawing a person makes. The host looks
// at the screen at the program's input waits and keeps, for each step, every pixel that its
// stroke changed anywhere on the screen (paint that fell over the colour bar or the tool column
// too), and the palette. What the program redraws outside the drawing area to show its settings
// (the readout, the colour boxes, the shape box, the top strip) is no step, and undo leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/session/snapshot.h"

namespace platform {

struct Machine;

class History {
 public:
  // Steps beyond either limit drop the oldest.
  explicit History(size_t byte_limit = size_t{64} << 20, size_t depth_limit = 1000);

  // Looks at what changed since the last look. Changes inside the drawing area, and of the
  // palette, belong to the open step; outside it they do only when `painting` (the program drew
  // them as part of the drawing: a drawing press, a typed key, a figure), else they are settings
  // shown and are taken as they are. The first look starts the history.
  void look(Machine& m, bool painting);
  // Ends the open step: what changed since the last step becomes one (if anything did).
  void boundary(Machine& m);
  // The main loop's pass: a look, and a boundary unless the left button is held (a held drawing
  // press is one step, ended by its release).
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
  // Counts every change of the history (a step kept, an undo, a redo, a whole replacement): the
  // autosave writes when it moves.
  uint64_t changes() const { return changes_; }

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

  // The runs of a screen row where `now` differs from `base`.
  static void find_runs(const uint8_t* now, const uint8_t* base, uint32_t row, std::vector<Run>& runs);
  void start(const Machine& m);
  void swap(Machine& m, Step& step);
  // Ends the step being recorded, then takes the newest of `steps` off and swaps it with the
  // screen, so it holds what the screen held; nothing when there is none.
  std::optional<Step> swap_newest(Machine& m, std::deque<std::shared_ptr<Step>>& steps);
  void push_undo(Step step);
  void sync(const Machine& m);

  size_t byte_limit_, depth_limit_;
  // Shared, so that a copy of the history (a replay's kept moments) costs no copy of its steps: a
  // step is copied only when one that is shared is swapped.
  std::deque<std::shared_ptr<Step>> undo_, redo_;
  size_t bytes_ = 0;
  uint64_t changes_ = 0;
  bool started_ = false;
  bool open_ = false;  // a change seen since the last step
  // The screen as the last step left it, with the settings shown since taken in: what the open
  // step would undo to.
  std::vector<uint8_t> base_;
  std::array<uint32_t, 16> base_palette_{};
  // The screen at the last look: what changed since is what the next look sorts out.
  std::vector<uint8_t> seen_;
  std::vector<uint8_t> program_before_;  // the drawing globals when the open step began
  uint64_t seen_frame_ = 0, seen_palette_ = 0;
  // Framebuffer::changes when `seen_` and `base_` were last the screen: only rows changed since
  // can differ from them.
  uint64_t seen_changes_ = 0, base_changes_ = 0;
  uint16_t seen_buttons_ = 0;
};

}  // namespace platform
