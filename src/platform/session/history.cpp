// Undo and redo by swapping: a step holds, for the screen runs it changed, the pixels of the
// other side (before it while on the undo stack, after it on the redo stack), and likewise the
// palette and the drawing globals. Undoing or redoing swaps them with the live ones, so one step
// serves both ways and holds only what changed.
//
// Two copies of the screen find the steps: `seen_`, the screen at the last look, tells what
// changed in between; `base_`, the screen as the last step left it, is what the open step goes
// back to. Settings shown outside the drawing area between two looks are copied into `base_`,
// so they are never part of a step. Both look only at the rows the framebuffer notes as changed
// since they were the screen (Framebuffer::changed_since): every other row is as they hold it.
#include "platform/session/history.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace platform {

namespace {

// Unchanged gaps shorter than this stay inside a run: fewer, longer runs are cheaper to keep.
constexpr uint32_t k_gap = 16;
constexpr size_t k_width = k_screen_width;

// The drawing area clamped to the screen; empty before the program registers it.
struct Area {
  int x1 = 0, x2 = -1, y1 = 0, y2 = -1;
};

Area drawing_area(const Machine& m) {
  const auto& a = m.program_snapshot.drawing_area;
  Area r;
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

// Eight pixels at a time: runs start and end on those groups (a run may hold a few unchanged
// pixels at its ends, which a swap leaves as they are).
constexpr uint32_t k_group = 8;

uint64_t group_at(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Byte i of the answer is 0xFF where byte i of v is not zero, else 0.
uint64_t nonzero_bytes(uint64_t v) {
  constexpr uint64_t k_low7 = 0x7F7F7F7F7F7F7F7FULL;
  const uint64_t high = (((v & k_low7) + k_low7) | v) & ~k_low7;
  return (high >> 7) * 0xFF;
}

// Pixels x1..x2 of a row that changed between `seen` and `now` are taken into `base` as they
// are; eight at a time, most groups being unchanged.
void take_in(uint8_t* base, const uint8_t* seen, const uint8_t* now, int x1, int x2) {
  int x = x1;
  for (; x + 7 <= x2; x += 8) {
    const uint64_t s = group_at(seen + x), n = group_at(now + x);
    if (s == n) continue;
    const uint64_t changed = nonzero_bytes(s ^ n);
    const uint64_t b = (group_at(base + x) & ~changed) | (n & changed);
    std::memcpy(base + x, &b, sizeof b);
  }
  for (; x <= x2; ++x) {
    if (seen[x] != now[x]) base[x] = now[x];
  }
}

}  // namespace

void History::find_runs(const uint8_t* now, const uint8_t* base, uint32_t row, std::vector<Run>& runs) {
  static_assert(k_screen_width % k_group == 0);
  bool in_run = false;
  uint32_t first = 0, last = 0;  // the run's first and last changed group, in pixels
  for (uint32_t x = 0; x < k_screen_width; x += k_group) {
    if (group_at(now + x) != group_at(base + x)) {
      if (!in_run) first = x;
      in_run = true;
      last = x;
    } else if (in_run && x - last > k_gap) {
      runs.push_back({row + first, last + k_group - first});
      in_run = false;
    }
  }
  if (in_run) runs.push_back({row + first, last + k_group - first});
}

size_t History::Step::size() const {
  size_t n = sizeof(Step) + runs.size() * sizeof(Run) + pixels.size() + program.size();
  if (whole) n += whole->screen.size() + whole->program.size();
  return n;
}

History::History(size_t byte_limit, size_t depth_limit) : byte_limit_(byte_limit), depth_limit_(depth_limit) {}

void History::start(const Machine& m) {
  sync(m);
  started_ = true;
}

void History::look(Machine& m, bool painting) {
  if (!started_) {
    start(m);
    return;
  }
  const GraphicsState& g = m.graphics;
  const bool touched = g.frame_generation != seen_frame_ || g.palette_generation != seen_palette_;
  // The drawing globals change only with the screen or the palette, or through a press that drew
  // nothing (color_used): between such moments the kept copy is already the present one.
  const bool pressed_or_released = m.mouse.button_bits != seen_buttons_;
  seen_frame_ = g.frame_generation;
  seen_palette_ = g.palette_generation;
  seen_buttons_ = m.mouse.button_bits;
  // A figure drawn again over itself (every pass of a held press) touches the screen and
  // changes no row.
  if (touched && g.fb.changes != seen_changes_) {
    const Area a = drawing_area(m);
    for (int y = 0; y < k_screen_height; ++y) {
      if (!g.fb.changed_since(y, seen_changes_)) continue;
      const size_t at = static_cast<size_t>(y) * k_width;
      const uint8_t* now = g.fb.pixels.data() + at;
      uint8_t* seen = seen_.data() + at;
      if (std::memcmp(now, seen, k_width) == 0) continue;
      if (painting) {
        open_ = true;
      } else if (y < a.y1 || y > a.y2 || a.x1 > a.x2) {
        take_in(base_.data() + at, seen, now, 0, k_screen_width - 1);
      } else {
        const size_t inside = static_cast<size_t>(a.x2 - a.x1 + 1);
        if (std::memcmp(now + a.x1, seen + a.x1, inside) != 0) open_ = true;
        take_in(base_.data() + at, seen, now, 0, a.x1 - 1);
        take_in(base_.data() + at, seen, now, a.x2 + 1, k_screen_width - 1);
      }
      std::memcpy(seen, now, k_width);
    }
    seen_changes_ = g.fb.changes;
  }
  if (touched && g.palette != base_palette_) open_ = true;
  if (!open_ && (touched || pressed_or_released)) program_before_ = drawing_globals(m);
}

void History::boundary(Machine& m) {
  if (!started_ || !open_) return;
  open_ = false;
  Step step;
  const Framebuffer& fb = m.graphics.fb;
  const uint8_t* now = fb.pixels.data();
  for (uint32_t y = 0; y < k_screen_height; ++y) {
    if (!fb.changed_since(static_cast<int>(y), base_changes_)) continue;
    const uint32_t row = y * static_cast<uint32_t>(k_width);
    if (std::memcmp(now + row, base_.data() + row, k_width) == 0) continue;
    find_runs(now + row, base_.data() + row, row, step.runs);
  }
  // The base is the screen again, however the step ends.
  base_changes_ = fb.changes;
  if (step.runs.empty() && m.graphics.palette == base_palette_) {
    program_before_ = drawing_globals(m);
    return;
  }
  for (const Run& run : step.runs) {
    step.pixels.insert(step.pixels.end(), base_.begin() + run.offset, base_.begin() + run.offset + run.length);
    std::memcpy(base_.data() + run.offset, now + run.offset, run.length);
  }
  step.palette = base_palette_;
  base_palette_ = m.graphics.palette;
  step.program = std::move(program_before_);
  program_before_ = drawing_globals(m);
  redo_.clear();
  push_undo(std::move(step));
}

void History::observe(Machine& m) {
  look(m, false);
  if (!left_held(m)) boundary(m);
}

void History::push_undo(Step step) {
  ++changes_;
  undo_.push_back(std::make_shared<Step>(std::move(step)));
  bytes_ += undo_.back()->size();
  while (!undo_.empty() && (undo_.size() > depth_limit_ || bytes_ > byte_limit_)) {
    bytes_ -= undo_.front()->size();
    undo_.pop_front();
  }
}

void History::replace_whole(Machine& m, const Snapshot& next) {
  look(m, false);
  boundary(m);
  Step step;
  step.whole = take_snapshot(m);
  apply_snapshot(m, next);
  sync(m);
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
      g.fb.mark_changed(static_cast<int>(run.offset / k_width), static_cast<int>((run.offset + run.length - 1) / k_width));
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
  sync(m);
}

void History::sync(const Machine& m) {
  base_.assign(m.graphics.fb.pixels.begin(), m.graphics.fb.pixels.end());
  seen_ = base_;
  base_palette_ = m.graphics.palette;
  program_before_ = drawing_globals(m);
  seen_frame_ = m.graphics.frame_generation;
  seen_palette_ = m.graphics.palette_generation;
  seen_buttons_ = m.mouse.button_bits;
  seen_changes_ = base_changes_ = m.graphics.fb.changes;
  open_ = false;
}

std::optional<History::Step> History::swap_newest(Machine& m, std::deque<std::shared_ptr<Step>>& steps) {
  look(m, false);
  boundary(m);
  if (steps.empty()) return std::nullopt;
  std::shared_ptr<Step> newest = std::move(steps.back());
  steps.pop_back();
  Step step = newest.use_count() == 1 ? std::move(*newest) : *newest;
  swap(m, step);
  return step;
}

bool History::undo(Machine& m) {
  std::optional<Step> step = swap_newest(m, undo_);
  if (!step) return false;
  bytes_ -= std::min(bytes_, step->size());  // a swap keeps a step's size
  ++changes_;
  redo_.push_back(std::make_shared<Step>(std::move(*step)));
  return true;
}

bool History::redo(Machine& m) {
  std::optional<Step> step = swap_newest(m, redo_);
  if (!step) return false;
  push_undo(std::move(*step));
  return true;
}

}  // namespace platform
