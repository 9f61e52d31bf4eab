// The time-lapse: one replay of the making, watched every 50 ms of emulated time; pictures of the
// drawing area kept evenly in active time (when there are twice too many, every other one goes
// and the spacing doubles), then the GIF's frames picked among them at a fixed rate.
#include "platform/capture/timelapse.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/capture/input_record.h"
#include "platform/capture/recorded_input.h"
#include "platform/capture/video_gif.h"
#include "platform/host/output_file.h"
#include "platform/host/script.h"
#include "platform/machine/machine.h"
#include "platform/session/making.h"
#include "platform/session/replay.h"
#include "platform/session/session.h"
#include "platform/session/session_file.h"

namespace platform {

// Runs the program until the replay switches the PC off. The page's build catches exceptions only
// in functions its build names (EXCEPTION_CATCHING_ALLOWED in src/platform/web/CMakeLists.txt),
// so this one has a C name, which no change of signature or namespace alters, and is never
// inlined, which would move the catch into a caller the list does not name.
extern "C" [[gnu::noinline]] void quorlith_timelapse_play(const std::function<int()>& program);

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
  crop_into(screen, palette, p);
  return p;
}

void TimelapseFrames::crop_into(const uint8_t* screen, const std::array<uint32_t, 16>& palette,
                                AreaPicture& p) const {
  const size_t w = static_cast<size_t>(width());
  p.pixels.resize(w * static_cast<size_t>(height()));
  for (int y = y1_; y <= y2_; ++y) {
    std::memcpy(p.pixels.data() + static_cast<size_t>(y - y1_) * w,
                screen + static_cast<size_t>(y) * k_screen_width + x1_, w);
  }
  // Only the index's four bits count, eight pixels at a time.
  uint8_t* px = p.pixels.data();
  const size_t n = p.pixels.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, px + i, 8);
    v &= 0x0F0F0F0F0F0F0F0Full;
    std::memcpy(px + i, &v, 8);
  }
  for (; i < n; ++i) px[i] &= 15;
  p.colors = shown_colors(palette);
}

void TimelapseFrames::observe(const GraphicsState& g, uint64_t t_ns) {
  // A screen that stands still is not looked at, so the first look after a pause comes with the
  // first change: the film of a making does not depend on how long its pauses were.
  if (looked_ && g.frame_generation == frame_generation_ && g.palette_generation == palette_generation_) return;
  if (looked_ && t_ns < next_look_ns_) return;
  next_look_ns_ = t_ns + k_look_interval_ns;
  frame_generation_ = g.frame_generation;
  palette_generation_ = g.palette_generation;
  // Into a picture kept for the purpose, so that a look allocates nothing.
  AreaPicture& p = looking_;
  crop_into(g.fb.pixels.data(), g.palette, p);
  if (!looked_) {
    looked_ = true;
    last_change_ns_ = t_ns;
    keep(p);
    std::swap(last_, p);
    return;
  }
  // The readout and the tool column change with every move; only the drawing counts.
  if (p.pixels == last_.pixels && p.colors == last_.colors) return;
  active_ns_ += std::min(t_ns - last_change_ns_, k_idle_cut_ns);
  last_change_ns_ = t_ns;
  std::swap(last_, p);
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

bool file_a_save_would_write(Session& session, const MakingRecorder& making, Machine& m, std::vector<uint8_t>& png) {
  std::optional<Snapshot> kept = session.snapshot_to_save(m);
  if (!kept) return false;
  const Making now = making.making_at(m.clock.now_ns);
  const auto& a = m.program_snapshot.drawing_area;
  std::string error;
  return encode_session_png(*kept, a.left + 1, a.top + 1, a.right - 1, a.bottom - 1, png, error, true, &now);
}

// ---- the replay ---------------------------------------------------------------------------------

namespace {

// What a replay plays: a script, or the record of a making's run.
class ReplayInput {
 public:
  virtual ~ReplayInput() = default;
  // Applies every event whose time has come; undo and redo go to `host`.
  virtual void apply_due(Machine& m, HostServices& host) = 0;
  virtual std::optional<uint64_t> next_event_ns() const = 0;
  // When the machine is switched off.
  virtual uint64_t end_ns() const = 0;
  // Where the input ends, for the progress (known before the replay gets there).
  virtual uint64_t expected_end_ns() const = 0;
};

class ScriptInput final : public ReplayInput {
 public:
  explicit ScriptInput(ScriptPlayer& script) : script_(script) {}
  // A script's host keys reach the machine's host by themselves.
  void apply_due(Machine& m, HostServices&) override { script_.apply_due(m); }
  std::optional<uint64_t> next_event_ns() const override { return script_.next_event_ns(); }
  uint64_t end_ns() const override { return script_.exhausted() ? script_.end_ns() : UINT64_MAX; }
  uint64_t expected_end_ns() const override { return script_.end_ns(); }

 private:
  ScriptPlayer& script_;
};

// The events as the making's run recorded them, fed as the window delivered them.
class RecordInput final : public ReplayInput {
 public:
  explicit RecordInput(const MakingRun& run) : run_(run), reader_(run.input) {}

  void apply_due(Machine& m, HostServices& host) override {
    for (std::optional<RecordedEvent> e = peek(); e && e->t_ns <= m.clock.now_ns; e = peek()) {
      RecordedEvent taken;
      reader_.next(taken);
      apply(m, host, taken);
    }
  }
  std::optional<uint64_t> next_event_ns() const override {
    std::optional<RecordedEvent> e = peek();
    return e ? std::optional<uint64_t>(e->t_ns) : std::nullopt;
  }
  uint64_t end_ns() const override { return peek() ? UINT64_MAX : run_.end_ns; }
  uint64_t expected_end_ns() const override { return run_.end_ns; }

 private:
  std::optional<RecordedEvent> peek() const { return reader_.peek(); }
  static void apply(Machine& m, HostServices& host, const RecordedEvent& e) {
    if (deliver_recorded_input(m, e)) return;
    // Runs that open a file are played by the replay of makings.
    if (e.kind == RecordedEvent::Kind::undo) host.host_key(m, HostKey::undo);
    if (e.kind == RecordedEvent::Kind::redo) host.host_key(m, HostKey::redo);
    m.idle_watch.input_came(m.clock.now_ns);
  }

  const MakingRun& run_;
  RecordReader reader_;
};

// The headless run's way with time: input when the clock reaches it, a blocking read jumps to
// the next event, the end of the input switches the PC off.
class ReplayBackend final : public Backend {
 public:
  ReplayBackend(ReplayInput& input, const std::function<void(double)>& progress) : input_(input), progress_(progress) {}

  bool open_display(Machine&) override { return true; }
  void close_display(Machine&) override {}

  void sync(Machine& m) override {
    if (stop_signal != 0) throw PowerOff{};
    input_.apply_due(m, *m.host);
    if (progress_ && m.clock.now_ns >= next_progress_ns_) {
      next_progress_ns_ = m.clock.now_ns + k_look_interval_ns;
      const uint64_t expected = input_.expected_end_ns();
      if (expected > 0) progress_(static_cast<double>(m.clock.now_ns) / static_cast<double>(expected));
    }
    if (m.clock.now_ns >= input_.end_ns()) throw PowerOff{};
  }

  void wait_for_input(Machine& m) override {
    if (stop_signal != 0) throw PowerOff{};
    std::optional<uint64_t> next = input_.next_event_ns();
    if (!next) {
      if (input_.end_ns() > m.clock.now_ns) m.clock.now_ns = input_.end_ns();
      throw PowerOff{};
    }
    if (*next > m.clock.now_ns) m.clock.now_ns = *next;
    input_.apply_due(m, *m.host);
  }

 private:
  ReplayInput& input_;
  const std::function<void(double)>& progress_;
  uint64_t next_progress_ns_ = 0;
};

// What the replay's host does: the session's undo and redo, when the making has them (nothing is
// saved or captured), and the time-lapse's look at the drawing area as time passes. Without
// them no session is kept at all: undo's look at the screen at every pass of the main loop is
// work a making without undo need not do.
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


// Plays `input` on a machine of its own that `configure` sets up, watching the drawing area;
// the frames and the machine as the replay left it (or no frames when it never got past the title).
struct Played {
  std::unique_ptr<Machine> machine;
  std::optional<Session> session;
  std::unique_ptr<TimelapseFrames> frames;
};

void play(ReplayInput& input, const std::function<void(Machine&)>& configure, const std::function<int()>& program,
          bool undoes, TimelapseLength length, const std::function<void(double)>& progress, Played& played) {
  played.machine = std::make_unique<Machine>();  // large: the framebuffer lives in it
  Machine& m = *played.machine;
  MachineBinding binding(m);
  if (configure) configure(m);
  m.text_out = [](std::string_view) {};
  if (undoes) {
    played.session.emplace(".");
    played.session->keep_picture_only();  // all the film needs of it is its last picture
  }
  ReplayServices services(played.session ? &*played.session : nullptr, played.frames, length);
  ReplayBackend backend(input, progress);
  m.host = &services;
  m.backend = &backend;
  quorlith_timelapse_play(program);
  m.backend = nullptr;
  m.host = nullptr;
  if (progress) progress(1.0);
}

}  // namespace

extern "C" void quorlith_timelapse_play(const std::function<int()>& program) {
  try {
    program();
  } catch (const PowerOff&) {
  } catch (const WindowClosed&) {
  }
}

namespace {

// Whether a making's run undoes or redoes, and whether it opens a file.
void scan_run(const MakingRun& run, bool& undoes, bool& opens) {
  RecordReader reader(run.input);
  RecordedEvent e;
  undoes = opens = false;
  while (reader.next(e)) {
    undoes = undoes || e.kind == RecordedEvent::Kind::undo || e.kind == RecordedEvent::Kind::redo;
    opens = opens || e.kind == RecordedEvent::Kind::open;
  }
}

constexpr const char* k_never_drawn = "the making never reaches the drawing (it ends during the title)";

}  // namespace

bool making_of_png(const std::vector<uint8_t>& bytes, OpenedFile& file, std::string& reason) {
  if (!decode_session_png(bytes, file, reason)) return false;
  if (!file.session) {
    reason = "it was not saved by Quorlith";
  } else if (!file.making_error.empty()) {
    reason = file.making_error;
  } else if (!file.making || file.making->runs.empty()) {
    reason = "it holds no making (saved with Ctrl+Shift+S or --no-making)";
  } else {
    return true;
  }
  return false;
}

bool script_undoes(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::istringstream words(line);
    std::string command, name;
    words >> command >> name;
    if (command == "key" && (name == "ctrl+z" || name == "ctrl+y" || name == "ctrl+shift+z" || name == "shift+ctrl+z")) {
      return true;
    }
  }
  return false;
}

TimelapseOutcome render_timelapse(const TimelapseRun& run, const std::string& out_path, std::string& error) {
  // Claimed before the replay, so that a path that cannot take it fails at once.
  OutputFile out(out_path, Replacing::never);
  if (!out.ok()) {
    error = out.result().reason;
    return TimelapseOutcome::not_written;
  }
  ScriptInput input(*run.script);
  Played played;
  play(input, run.configure, run.program, run.undoes, run.length, run.progress, played);
  if (!played.frames) {
    error = k_never_drawn;
    return TimelapseOutcome::making_refused;
  }
  // The last frame is the drawing as a save would keep it (with a session), else as it stands.
  const Machine& m = *played.machine;
  std::vector<uint8_t> screen(m.graphics.fb.pixels.begin(), m.graphics.fb.pixels.end());
  std::array<uint32_t, 16> palette = m.graphics.palette;
  if (std::optional<Snapshot> saved = played.session ? played.session->snapshot_to_save(m) : std::nullopt) {
    screen = std::move(saved->screen);
    palette = saved->palette;
  }
  return played.frames->write(out, screen, palette, error) ? TimelapseOutcome::written
                                                           : TimelapseOutcome::not_written;
}

TimelapseOutcome render_making_timelapse(Making making, const ReplaySettings& settings, TimelapseLength length,
                                         const std::function<void(double)>& progress, const Snapshot& saved,
                                         const std::string& out_path, std::string& error) {
  OutputFile out(out_path, Replacing::never);
  if (!out.ok()) {
    error = out.result().reason;
    return TimelapseOutcome::not_written;
  }
  std::unique_ptr<TimelapseFrames> frames;
  bool undoes = false, opens = false;
  if (making.runs.size() == 1) scan_run(making.runs[0], undoes, opens);
  if (making.runs.size() == 1 && !opens) {
    // One run that opened nothing: played here, its session kept only where it undoes.
    const MakingRun& run = making.runs[0];
    RecordInput input(run);
    auto configure = [&run, &settings](Machine& m) {
      m.clock.time_of_day_base = run.seed;
      m.clock.cost_scale = run.cost_scale;
      m.mouse.installed = run.mouse_installed;
      m.mouse.buttons = run.mouse_buttons;
      m.font_directory = settings.font_directory;
    };
    Played played;
    play(input, configure, settings.program, undoes, length, progress, played);
    frames = std::move(played.frames);
  } else {
    ReplaySettings forward = settings;
    // Played forward once: no moment to go back to is worth keeping.
    forward.moment_interval_ns = UINT64_MAX / 2;
    const uint64_t end = making.length_ns();
    uint64_t next_progress = 0;
    // The film looks from inside the replay as it plays, each run to its end in turn, rather than
    // standing it still every few milliseconds for a look from here.
    forward.watch = [&](const Machine& m, uint64_t t) {
      if (progress && t >= next_progress) {
        progress(static_cast<double>(t) / static_cast<double>(std::max<uint64_t>(end, 1)));
        next_progress = t + end / 200;
      }
      // Each run's title is no part of the drawing.
      if (m.safe_points == 0) return;
      if (!frames) {
        const auto& a = m.program_snapshot.drawing_area;
        frames = std::make_unique<TimelapseFrames>(a.left + 1, a.top + 1, a.right - 1, a.bottom - 1, length);
      }
      frames->observe(m.graphics, t);
    };
    Replay replay(std::move(making), forward);
    for (size_t run = 0; run < replay.run_starts().size() && !replay.failure(); ++run) {
      replay.seek(replay.run_starts()[run] + replay.making().runs[run].end_ns);
    }
    if (progress) progress(1.0);
    if (std::optional<std::string> failure = replay.failure()) {
      error = "its replay stopped: " + *failure;
      return TimelapseOutcome::making_refused;
    }
  }
  if (!frames) {
    error = k_never_drawn;
    return TimelapseOutcome::making_refused;
  }
  // The film ends on the picture the file holds.
  return frames->write(out, saved.screen, saved.palette, error) ? TimelapseOutcome::written
                                                                : TimelapseOutcome::not_written;
}

}  // namespace platform
