// Undo and redo by swapping: a step holds, for the screen runs it changed, the pixels of the
// other side (before it while on the undo stack, after it on the redo stack), and likewise the
// palette and the drawing globals. Undoing or redoing swaps them with the live ones, so one step
// serves both ways and holds only what changed.
#include "platform/session/history.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace platform {

namespace {

// Unchanged gaps shorter than this stay inside a run: fewer, longer runs are cheaper to keep.
constexpr uint32_t k_gap = 16;

// The watched rectangle, clamped to the screen; empty before the program registers it.
struct Rows {
  int x1 = 0, x2 = -1, y1 = 0, y2 = -1;
};

Rows watched(const Machine& m) {
  const auto& a = m.program_snapshot.drawing_area;
  Rows r;
  r.x1 = std::max<int>(a.left, 0);
  r.x2 = std::min<int>(a.right, k_screen_width - 1);
  r.y1 = std::max<int>(a.top, 0);
  r.y2 = std::min<int>(a.bottom, k_screen_height - 1);
  return r;
}

bool left_held(const Machine& m) { return (m.mouse.button_bits & 1) != 0; }

std::vector<uint8_t> drawing_globals(const Machine& m) {
  if (!m.program_snapshot.save) return {};
  return m.program_snapshot.save(SnapshotScope::drawing);
}

}  // namespace

size_t History::Step::size() const {
  size_t n = sizeof(Step) + runs.size() * sizeof(Run) + pixels.size() + program.size();
  if (whole) n += whole->screen.size() + whole->program.size();
  return n;
}

History::History(size_t byte_limit, size_t depth_limit) : byte_limit_(byte_limit), depth_limit_(depth_limit) {}

void History::start(const Machine& m) {
  sync_mirror(m);
  started_ = true;
}

bool History::drawing_changed(const Machine& m) const {
  if (m.graphics.palette != mirror_palette_) return true;
  const Rows r = watched(m);
  const size_t width = static_cast<size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y) {
    const size_t at = static_cast<size_t>(y) * k_screen_width + static_cast<size_t>(r.x1);
    if (std::memcmp(m.graphics.fb.pixels.data() + at, mirror_.data() + at, width) != 0) return true;
  }
  return false;
}

void History::observe(Machine& m) {
  if (!started_) {
    start(m);
    return;
  }
  const bool touched = m.graphics.frame_generation != seen_frame_ || m.graphics.palette_generation != seen_palette_;
  // The drawing globals change only with the screen or the palette, or through a press that drew
  // nothing (color_used): between such moments the kept copy is already the present one.
  const bool pressed_or_released = m.mouse.button_bits != seen_buttons_;
  seen_frame_ = m.graphics.frame_generation;
  seen_palette_ = m.graphics.palette_generation;
  seen_buttons_ = m.mouse.button_bits;
  if (!open_ && touched && drawing_changed(m)) open_ = true;
  if (open_ && !left_held(m)) commit(m);
  if (!open_ && (touched || pressed_or_released)) program_before_ = drawing_globals(m);
}

void History::commit(Machine& m) {
  open_ = false;
  Step step;
  const Rows r = watched(m);
  const uint8_t* now = m.graphics.fb.pixels.data();
  for (int y = r.y1; y <= r.y2; ++y) {
    const uint32_t row = static_cast<uint32_t>(y) * k_screen_width;
    uint32_t x = static_cast<uint32_t>(r.x1);
    const uint32_t end = static_cast<uint32_t>(r.x2) + 1;
    while (x < end) {
      if (now[row + x] == mirror_[row + x]) {
        ++x;
        continue;
      }
      uint32_t last = x;  // the last differing pixel of this run
      for (uint32_t probe = x + 1; probe < end && probe <= last + k_gap; ++probe) {
        if (now[row + probe] != mirror_[row + probe]) last = probe;
      }
      step.runs.push_back({row + x, last - x + 1});
      x = last + 1;
    }
  }
  if (step.runs.empty() && m.graphics.palette == mirror_palette_) return;
  for (const Run& run : step.runs) {
    step.pixels.insert(step.pixels.end(), mirror_.begin() + run.offset, mirror_.begin() + run.offset + run.length);
    std::memcpy(mirror_.data() + run.offset, now + run.offset, run.length);
  }
  step.palette = mirror_palette_;
  mirror_palette_ = m.graphics.palette;
  step.program = program_before_;
  redo_.clear();
  push_undo(std::move(step));
}

void History::push_undo(Step step) {
  undo_.push_back(std::move(step));
  bytes_ += undo_.back().size();
  while (!undo_.empty() && (undo_.size() > depth_limit_ || bytes_ > byte_limit_)) {
    bytes_ -= undo_.front().size();
    undo_.pop_front();
  }
}

void History::replace_whole(Machine& m, const Snapshot& next) {
  if (!started_) start(m);
  if (open_) commit(m);
  Step step;
  step.whole = take_snapshot(m);
  apply_snapshot(m, next);
  sync_mirror(m);
  redo_.clear();
  push_undo(std::move(step));
}

void History::swap(Machine& m, Step& step) {
  GraphicsState& g = m.graphics;
  if (step.whole) {
    Snapshot now = take_snapshot(m);
    apply_snapshot(m, *step.whole);
    step.whole = std::move(now);
  } else {
    size_t at = 0;
    for (const Run& run : step.runs) {
      std::swap_ranges(step.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                       step.pixels.begin() + static_cast<std::ptrdiff_t>(at + run.length),
                       g.fb.pixels.begin() + run.offset);
      at += run.length;
    }
    std::swap(step.palette, g.palette);
    std::vector<uint8_t> now = drawing_globals(m);
    std::string ignored;
    if (m.program_snapshot.restore) m.program_snapshot.restore(SnapshotScope::drawing, step.program, true, ignored);
    step.program = std::move(now);
    ++g.frame_generation;
    ++g.palette_generation;
  }
  sync_mirror(m);
}

void History::sync_mirror(const Machine& m) {
  mirror_.assign(m.graphics.fb.pixels.begin(), m.graphics.fb.pixels.end());
  mirror_palette_ = m.graphics.palette;
  program_before_ = drawing_globals(m);
  seen_frame_ = m.graphics.frame_generation;
  seen_palette_ = m.graphics.palette_generation;
  seen_buttons_ = m.mouse.button_bits;
}

bool History::undo(Machine& m) {
  if (!started_) start(m);
  if (open_) commit(m);
  if (undo_.empty()) return false;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  bytes_ -= std::min(bytes_, step.size());
  swap(m, step);
  redo_.push_back(std::move(step));
  return true;
}

bool History::redo(Machine& m) {
  if (!started_) start(m);
  if (open_) commit(m);
  if (redo_.empty()) return false;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  swap(m, step);
  push_undo(std::move(step));
  return true;
}

}  // namespace platform
