// The time-lapse: one replay of the making, watched every 50 ms of emulated time; pictures of the
// drawing area kept evenly in active time (when there are twice too many, every other one goes
// and the spacing doubles), then the GIF's frames picked among them at a fixed rate.
#include "platform/capture/timelapse.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/capture/video_gif.h"
#include "platform/host/output_file.h"
#include "platform/host/script.h"
#include "platform/machine/machine.h"
#include "platform/session/replay.h"
#include "platform/session/session.h"

namespace platform {

namespace {

// How often the drawing area is looked at, in emulated time.
constexpr uint64_t k_look_interval_ns = 50'000'000;
// A stretch where the drawing area shows nothing new counts as this much at most: a beat between
// two strokes, however long the pause was.
constexpr uint64_t k_idle_cut_ns = 250'000'000;

}  // namespace

TimelapseFrames::TimelapseFrames(int x1, int y1, int x2, int y2, TimelapseLength length)
    : x1_(x1), y1_(y1), x2_(x2), y2_(y2), length_(length), spacing_ns_(k_look_interval_ns) {}

int TimelapseFrames::drawing_frames() const {
  const uint64_t drawing_ns = length_.total_ns > length_.hold_ns ? length_.total_ns - length_.hold_ns : 0;
  return std::max(1, static_cast<int>(drawing_ns * static_cast<uint64_t>(length_.frames_per_second) / 1'000'000'000));
}

AreaPicture TimelapseFrames::crop(const uint8_t* screen, const std::array<uint32_t, 16>& palette) const {
  AreaPicture p;
  const int w = width();
  p.pixels.resize(static_cast<size_t>(w) * height());
  for (int y = y1_; y <= y2_; ++y) {
    const uint8_t* row = screen + static_cast<size_t>(y) * k_screen_width + x1_;
    uint8_t* out = p.pixels.data() + static_cast<size_t>(y - y1_) * w;
    for (int x = 0; x < w; ++x) out[x] = row[x] & 15;
  }
  p.colors = shown_colors(palette);
  return p;
}

void TimelapseFrames::observe(const GraphicsState& g, uint64_t t_ns) {
  // A screen that stands still is not looked at, so the first look after a pause comes with the
  // first change: the film of a making does not depend on how long its pauses were.
  if (looked_ && g.frame_generation == frame_generation_ && g.palette_generation == palette_generation_) return;
  if (looked_ && t_ns < next_look_ns_) return;
  next_look_ns_ = t_ns + k_look_interval_ns;
  frame_generation_ = g.frame_generation;
  palette_generation_ = g.palette_generation;
  AreaPicture p = crop(g.fb.pixels.data(), g.palette);
  if (!looked_) {
    looked_ = true;
    last_change_ns_ = t_ns;
    keep(p);
    last_ = std::move(p);
    return;
  }
  // The readout and the tool column change with every move; only the drawing counts.
  if (p.pixels == last_.pixels && p.colors == last_.colors) return;
  active_ns_ += std::min(t_ns - last_change_ns_, k_idle_cut_ns);
  last_change_ns_ = t_ns;
  last_ = std::move(p);
  if (active_ns_ >= kept_.back().active_ns + spacing_ns_) keep(last_);
}

void TimelapseFrames::keep(const AreaPicture& p) {
  Kept k;
  k.active_ns = active_ns_;
  k.colors = p.colors;
  uLongf size = compressBound(static_cast<uLong>(p.pixels.size()));
  k.packed.resize(size);
  compress2(k.packed.data(), &size, p.pixels.data(), static_cast<uLong>(p.pixels.size()), 1);
  k.packed.resize(size);
  kept_.push_back(std::move(k));
  if (kept_.size() <= 2 * static_cast<size_t>(drawing_frames())) return;
  // Twice as many as the GIF shows: every other one goes.
  size_t out = 0;
  for (size_t i = 0; i < kept_.size(); i += 2) kept_[out++] = std::move(kept_[i]);
  kept_.resize(out);
  spacing_ns_ *= 2;
}

AreaPicture TimelapseFrames::unpack(const Kept& k) const {
  AreaPicture p;
  p.colors = k.colors;
  p.pixels.resize(static_cast<size_t>(width()) * height());
  uLongf size = static_cast<uLongf>(p.pixels.size());
  uncompress(p.pixels.data(), &size, k.packed.data(), static_cast<uLong>(k.packed.size()));
  return p;
}

bool TimelapseFrames::write(OutputFile& out, const std::vector<uint8_t>& final_screen,
                            const std::array<uint32_t, 16>& palette, std::string& error) const {
  const AreaPicture last = crop(final_screen.data(), palette);
  GifWriter gif;
  if (!out.ok() || !gif.open(out, width(), height(), kept_.empty() ? last.colors : kept_.front().colors, 0, error)) {
    if (!out.ok()) error = out.result().reason;
    return false;
  }
  // Frame k shows the making as it stood k/N of the way through its active time.
  const int n = drawing_frames();
  const uint64_t interval_ns = 1'000'000'000 / static_cast<uint64_t>(length_.frames_per_second);
  size_t shown = kept_.size();
  for (int k = 0; k < n && !kept_.empty(); ++k) {
    const uint64_t target = static_cast<uint64_t>(static_cast<double>(active_ns_) * k / n);
    size_t i = shown == kept_.size() ? 0 : shown;
    while (i + 1 < kept_.size() && kept_[i + 1].active_ns <= target) ++i;
    if (i == shown) continue;
    shown = i;
    const AreaPicture p = unpack(kept_[i]);
    gif.add(p.pixels.data(), p.colors, static_cast<uint64_t>(k) * interval_ns);
  }
  const uint64_t hold_from = std::min<uint64_t>(static_cast<uint64_t>(n) * interval_ns, length_.total_ns);
  gif.add(last.pixels.data(), last.colors, kept_.empty() ? 0 : hold_from);
  if (!gif.finish(length_.total_ns, error)) {
    out.fail(error);
    return false;
  }
  if (WriteResult r = out.commit(); !r) {
    error = r.reason;
    return false;
  }
  return true;
}

// ---- the replay ---------------------------------------------------------------------------------

namespace {

// The headless run's way with time: scripted input when the clock reaches it, a blocking read
// jumps to the next event, the end of the script switches the PC off.
class ReplayBackend final : public Backend {
 public:
  ReplayBackend(ScriptPlayer& script, const std::function<void(double)>& progress)
      : script_(script), progress_(progress) {}

  bool open_display(Machine&) override { return true; }
  void close_display(Machine&) override {}

  void sync(Machine& m) override {
    if (stop_signal != 0) throw PowerOff{};
    script_.apply_due(m);
    if (progress_ && m.clock.now_ns >= next_progress_ns_) {
      next_progress_ns_ = m.clock.now_ns + k_look_interval_ns;
      progress_(script_.end_ns() > 0 ? static_cast<double>(m.clock.now_ns) / static_cast<double>(script_.end_ns()) : 1.0);
    }
    if (script_.exhausted() && m.clock.now_ns >= script_.end_ns()) throw PowerOff{};
  }

  void wait_for_input(Machine& m) override {
    if (stop_signal != 0) throw PowerOff{};
    std::optional<uint64_t> next = script_.next_event_ns();
    if (!next) {
      if (script_.end_ns() > m.clock.now_ns) m.clock.now_ns = script_.end_ns();
      throw PowerOff{};
    }
    if (*next > m.clock.now_ns) m.clock.now_ns = *next;
    script_.apply_due(m);
  }

 private:
  ScriptPlayer& script_;
  const std::function<void(double)>& progress_;
  uint64_t next_progress_ns_ = 0;
};

// What the replay's host does: the session's undo and redo, when the making has them (nothing is
// saved or captured), and the time-lapse's look at the drawing area as time passes. Without
// them no session is kept at all: keeping one costs the replay nine tenths of its time.
class ReplayServices final : public HostServices {
 public:
  ReplayServices(Session* session, std::unique_ptr<TimelapseFrames>& frames, TimelapseLength length)
      : session_(session), frames_(frames), length_(length) {}

  void safe_point(Machine& m) override {
    if (session_ != nullptr) session_->safe_point(m);
  }
  void host_key(Machine& m, HostKey key) override {
    if (session_ != nullptr && (key == HostKey::undo || key == HostKey::redo)) session_->host_key(m, key);
  }
  void open_file(Machine&, const std::string&) override {}
  void input_wait(Machine& m, InputRead read) override {
    if (session_ != nullptr) session_->input_wait(m, read);
  }
  void phase_changed(Machine& m, Phase from) override {
    if (session_ != nullptr) session_->phase_changed(m, from);
  }
  void ending(Machine& m) override {
    if (session_ != nullptr) session_->ending(m);
  }
  void time_passed(Machine& m) override {
    // The time-lapse starts with the main loop's first pass: the title is no part of the drawing.
    if (m.safe_points == 0) return;
    if (!frames_) {
      const auto& a = m.program_snapshot.drawing_area;
      frames_ = std::make_unique<TimelapseFrames>(a.left + 1, a.top + 1, a.right - 1, a.bottom - 1, length_);
    }
    frames_->observe(m.graphics, m.clock.now_ns);
  }

 private:
  Session* session_;
  std::unique_ptr<TimelapseFrames>& frames_;
  TimelapseLength length_;
};

}  // namespace

TimelapseOutcome render_timelapse(const TimelapseRun& run, const std::string& out_path, std::string& error) {
  // Claimed before the replay, so that a path that cannot take it fails at once.
  OutputFile out(out_path, Replacing::never);
  if (!out.ok()) {
    error = out.result().reason;
    return TimelapseOutcome::not_written;
  }
  auto m = std::make_unique<Machine>();  // large: the framebuffer lives in it
  MachineBinding binding(*m);
  if (run.configure) run.configure(*m);
  m->text_out = [](std::string_view) {};
  std::optional<Session> session;
  if (run.undoes) session.emplace(".");
  std::unique_ptr<TimelapseFrames> frames;
  ReplayServices services(session ? &*session : nullptr, frames, run.length);
  ReplayBackend backend(*run.script, run.progress);
  m->host = &services;
  m->backend = &backend;
  try {
    run.program();
  } catch (const PowerOff&) {
  } catch (const WindowClosed&) {
  }
  m->backend = nullptr;
  m->host = nullptr;
  if (run.progress) run.progress(1.0);
  if (!frames) {
    error = "the making never reaches the drawing (it ends during the title)";
    return TimelapseOutcome::making_refused;
  }
  // The last frame is the saved picture where there is one, else the drawing as a save would keep
  // it (with a session), else as it stands.
  std::vector<uint8_t> screen = run.final_screen;
  std::array<uint32_t, 16> palette = run.final_palette;
  if (std::optional<Snapshot> saved; screen.empty() && session && (saved = session->snapshot_to_save(*m))) {
    screen = std::move(saved->screen);
    palette = saved->palette;
  } else if (screen.empty()) {
    screen.assign(m->graphics.fb.pixels.begin(), m->graphics.fb.pixels.end());
    palette = m->graphics.palette;
  }
  return frames->write(out, screen, palette, error) ? TimelapseOutcome::written : TimelapseOutcome::not_written;
}

TimelapseOutcome render_making_timelapse(Making making, const ReplaySettings& settings, TimelapseLength length,
                                         const std::function<void(double)>& progress, const std::string& out_path,
                                         std::string& error) {
  OutputFile out(out_path, Replacing::never);
  if (!out.ok()) {
    error = out.result().reason;
    return TimelapseOutcome::not_written;
  }
  ReplaySettings forward = settings;
  // Played forward once: no moment to go back to is worth keeping.
  forward.moment_interval_ns = UINT64_MAX / 2;
  Replay replay(std::move(making), forward);
  std::unique_ptr<TimelapseFrames> frames;
  const uint64_t end = replay.length_ns();
  for (uint64_t t = 0; t < end && !replay.failure(); t += k_look_interval_ns / 2) {
    replay.seek(t);
    const Machine& m = replay.machine();
    if (progress) progress(static_cast<double>(t) / static_cast<double>(end));
    // Each run's title is no part of the drawing.
    if (m.safe_points == 0) continue;
    if (!frames) {
      const auto& a = m.program_snapshot.drawing_area;
      frames = std::make_unique<TimelapseFrames>(a.left + 1, a.top + 1, a.right - 1, a.bottom - 1, length);
    }
    frames->observe(m.graphics, replay.position_ns());
  }
  replay.seek(end);
  if (progress) progress(1.0);
  if (std::optional<std::string> failure = replay.failure()) {
    error = "its replay stopped: " + *failure;
    return TimelapseOutcome::making_refused;
  }
  const Machine& m = replay.machine();
  if (!frames) {
    error = "the making never reaches the drawing (it ends during the title)";
    return TimelapseOutcome::making_refused;
  }
  // At its end the replay stands where the file's session was kept: the saved picture.
  const std::vector<uint8_t> screen(m.graphics.fb.pixels.begin(), m.graphics.fb.pixels.end());
  return frames->write(out, screen, m.graphics.palette, error) ? TimelapseOutcome::written
                                                                : TimelapseOutcome::not_written;
}

}  // namespace platform
