// The replay's engine: the program on a strand of its own (strand.h: a thread, or in the page a
// fiber), standing still wherever the caller's target is reached, and the moments it keeps for
// going back.
//
// The strand runs one run of the making at a time, from its power-on. It stands still (in
// `stand`) at a backend sync or one of the program's looks once the target is reached; when the
// caller's next target lies ahead in the same run it plays on from there, else it leaves the
// program where it stands (Strand::leave) and starts the target's run again, with the latest
// moment kept at or before the target put back at its first safe point. Everything the next run
// needs lives in the engine, not on the strand's stack, which is left behind unwound or not. A moment is the whole state at a safe point: the
// machine's devices and clock, the program's globals, the session (its history's steps shared,
// not copied) and the place in the input.
//
// Sections: moments; the engine; the caller's side.
#include "platform/session/replay.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/capture/input_record.h"
#include "platform/capture/recorded_input.h"
#include "platform/machine/machine.h"
#include "platform/session/session.h"
#include "platform/session/strand.h"

namespace platform {

namespace {

constexpr size_t k_screen_bytes = size_t{k_screen_width} * k_screen_height;

// ---- moments ----------------------------------------------------------------------------------

// Everything of the machine that the program and its input change; what only the host sets
// (the backend, the host, the listeners, the fonts read at start-up, the program's hooks) stays.
struct MachineState {
  Clock clock;
  GraphicsState graphics;
  FontSettings font;
  MouseDriver mouse;
  Console console;
  Speaker speaker;
  RandomState random;
  IdleWatch idle_watch;
  uint64_t next_sync_ns = 0;
  double spend_remainder_ns = 0.0;
  Phase phase = Phase::starting;
  uint64_t safe_points = 0;

  static MachineState of(const Machine& m) {
    return {m.clock,   m.graphics, m.fonts.settings, m.mouse,          m.console,          m.speaker,
            m.random,  m.idle_watch, m.next_sync_ns, m.spend_remainder_ns, m.phase, m.safe_points};
  }
  void put(Machine& m) const {
    InputListener* mouse_listener = m.mouse.listener;
    InputListener* console_listener = m.console.listener;
    m.clock = clock;
    m.graphics = graphics;
    m.fonts.settings = font;
    m.mouse = mouse;
    m.console = console;
    m.mouse.listener = mouse_listener;
    m.console.listener = console_listener;
    m.speaker = speaker;
    m.random = random;
    m.idle_watch = idle_watch;
    m.next_sync_ns = next_sync_ns;
    m.spend_remainder_ns = spend_remainder_ns;
    m.phase = phase;
    m.safe_points = safe_points;
  }
};

struct Moment {
  MachineState machine;
  std::vector<uint8_t> globals;
  std::unique_ptr<Session> session;
  RecordReader::Place input;
  size_t files_used = 0;
  size_t bytes = 0;
};

// Where the strand looks whether the target is reached: a backend sync, or one of the
// program's looks (a safe point, an input wait), where a run's session is kept.
enum class Where { sync, look };

}  // namespace

// ---- the engine -------------------------------------------------------------------------------

struct Replay::Engine final : Backend, HostServices {
  Engine(const Making& making, const std::vector<uint64_t>& run_starts, ReplaySettings settings)
      : making_(making), run_starts_(run_starts), settings_(std::move(settings)) {
    interval_ns_ = settings_.moment_interval_ns;
  }

  // ---- the caller's targets, and where the strand stands (each side's only while its turn) ----
  size_t target_run_ = 0;
  uint64_t target_ns_ = 0;  // in the run's time
  bool target_end_ = false;  // the run's end: where its session was kept
  size_t run_ = 0;
  uint64_t position_ns_ = 0;  // in the run's time
  std::optional<std::string> failure_;

  // ---- the strand's (the caller's while it stands) ----
  const Making& making_;
  const std::vector<uint64_t>& run_starts_;  // the Replay's: where each run begins in the making's time
  ReplaySettings settings_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<RecordReader> input_;
  size_t files_used_ = 0;
  const Moment* put_back_ = nullptr;  // at the run's first safe point
  std::map<std::pair<size_t, uint64_t>, Moment> moments_;
  size_t moment_bytes_ = 0;
  uint64_t interval_ns_ = 0;
  // Last, so that it goes first: a body left as it stands may still use the rest.
  Strand strand_{[this] {
    run_ = target_run_;
    play_run();
  }};

  const MakingRun& current() const { return making_.runs[run_]; }

  // Plays run_ from its power-on (or its latest moment before the target) until the strand
  // leaves it; it never returns.
  void play_run() {
    failure_.reset();
    put_back_ = latest_moment(run_, target_ns_);
    machine_ = std::make_unique<Machine>();
    Machine& m = *machine_;
    MachineBinding binding(m);
    const MakingRun& r = current();
    m.clock.time_of_day_base = r.seed;
    m.clock.cost_scale = r.cost_scale;
    m.mouse.installed = r.mouse_installed;
    m.mouse.buttons = r.mouse_buttons;
    m.font_directory = settings_.font_directory;
    m.text_out = [](std::string_view) {};
    session_ = std::make_unique<Session>(std::string());
    session_->keep_nothing();
    input_ = std::make_unique<RecordReader>(r.input);
    files_used_ = 0;
    m.backend = this;
    m.host = this;
    std::string ended;
    try {
      // What was asked for before the program ran (--open, a resumed autosave).
      apply_due(m);
      settings_.program();
      ended = "the program ended before the end of its run";
    } catch (const LeaveBody&) {
      throw;
    } catch (const std::exception& e) {
      ended = std::string("the program stopped: ") + e.what();
    } catch (...) {
      ended = "the program stopped";
    }
    // Nothing more can happen in this run: it stands where it ended until asked elsewhere.
    failure_ = ended;
    for (;;) stand(m);
  }

  const Moment* latest_moment(size_t run, uint64_t t_ns) const {
    auto it = moments_.upper_bound({run, t_ns});
    if (it == moments_.begin()) return nullptr;
    --it;
    return it->first.first == run ? &it->second : nullptr;
  }

  // ---- input ----

  std::optional<RecordedEvent> peek() const { return input_->peek(); }

  void apply_due(Machine& m) {
    RecordedEvent e;
    for (;;) {
      const RecordReader::Place before = input_->place();
      if (!input_->next(e)) return;
      if (e.t_ns > m.clock.now_ns) {
        input_->go_to(before);
        return;
      }
      apply(m, e);
    }
  }

  void apply(Machine& m, const RecordedEvent& e) {
    if (deliver_recorded_input(m, e)) return;
    using Kind = RecordedEvent::Kind;
    switch (e.kind) {
      case Kind::undo: session_->host_key(m, HostKey::undo); break;
      case Kind::redo: session_->host_key(m, HostKey::redo); break;
      case Kind::open: open(m); break;
      default: break;
    }
    m.idle_watch.input_came(m.clock.now_ns);
  }

  // The open event's file, as the making kept it; one that could not be read changed nothing.
  void open(Machine& m) {
    const size_t n = files_used_++;
    if (n >= current().files.size()) return;
    const MakingFile& f = current().files[n];
    OpenedFile file;
    if (f.kind == MakingFile::Kind::session) {
      Snapshot s;
      std::string error;
      if (!decode_snapshot(f.session, s, error)) return;
      file.session = std::move(s);
      file.session_payload = f.session;
    } else if (f.kind == MakingFile::Kind::picture) {
      file.picture = f.picture;
    } else {
      return;
    }
    session_->open_read(m, f.name, std::move(file));
  }

  // ---- standing still ----

  bool reached(const Machine& m, Where where) const {
    // The run's session was kept after the requests that came with its last input were
    // served (an undo just before the save): the end is the first look past them.
    if (target_end_) {
      return where != Where::sync && m.clock.now_ns >= current().end_ns && !session_->has_pending();
    }
    return m.clock.now_ns >= target_ns_;
  }

  // Stands while the target is reached; plays on when the next one lies ahead in this run.
  void check(Machine& m, Where where) {
    if (settings_.watch) settings_.watch(m, run_starts_[run_] + m.clock.now_ns);
    while (reached(m, where)) stand(m);
  }

  void stand(Machine& m) {
    position_ns_ = m.clock.now_ns;
    // The goal it stands for: here is the first place to stand at or past it.
    const uint64_t stood_for = std::min(target_end_ ? current().end_ns : target_ns_, m.clock.now_ns);
    strand_.pause();
    if (target_run_ != run_) strand_.leave();
    const uint64_t goal = target_end_ ? current().end_ns : target_ns_;
    // Behind: from the latest moment kept before it. Far ahead, past a kept moment: from there.
    // A goal between the one it stood for and here (one library call can pass several) is
    // answered here: played again, the replay would stand nowhere else.
    if (goal < stood_for) strand_.leave();
    const Moment* ahead = latest_moment(run_, goal);
    if (ahead != nullptr && ahead->machine.clock.now_ns > m.clock.now_ns + 2 * interval_ns_) strand_.leave();
  }

  // ---- moments ----

  void keep_moment(Machine& m) {
    const uint64_t now = m.clock.now_ns;
    const Moment* last = latest_moment(run_, now);
    if (last != nullptr && now - last->machine.clock.now_ns < interval_ns_) return;
    if (last == nullptr && now < interval_ns_) return;
    Moment moment;
    moment.machine = MachineState::of(m);
    if (m.program_snapshot.save) moment.globals = m.program_snapshot.save(SnapshotScope::whole);
    moment.session = std::make_unique<Session>(*session_);
    moment.input = input_->place();
    moment.files_used = files_used_;
    // The screen, and the history's copies of it (its last look, its base).
    moment.bytes = 3 * k_screen_bytes + moment.globals.size() + sizeof(Moment);
    moment_bytes_ += moment.bytes;
    moments_.emplace(std::make_pair(run_, now), std::move(moment));
    if (moment_bytes_ > settings_.moment_budget_bytes) thin_out();
  }

  // Every other moment of each run goes, and they are kept half as often from now on.
  void thin_out() {
    interval_ns_ *= 2;
    size_t index = 0, run = SIZE_MAX;
    for (auto it = moments_.begin(); it != moments_.end();) {
      if (it->first.first != run) {
        run = it->first.first;
        index = 0;
      }
      if (index++ % 2 == 1 && &it->second != put_back_) {
        moment_bytes_ -= it->second.bytes;
        it = moments_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void put_back(Machine& m, const Moment& moment) {
    moment.machine.put(m);
    // The globals' restore asks the graphics library about the font, which costs emulated time
    // (and could sync): it runs with no backend, and the machine goes back to the moment once
    // more, so that the clock is the kept one exactly, as playing there has it.
    m.backend = nullptr;
    std::string ignored;
    if (m.program_snapshot.restore) m.program_snapshot.restore(SnapshotScope::whole, moment.globals, true, ignored);
    m.backend = this;
    moment.machine.put(m);
    *session_ = *moment.session;
    input_->go_to(moment.input);
    files_used_ = moment.files_used;
  }

  // ---- the backend ----

  bool open_display(Machine&) override { return true; }
  void close_display(Machine&) override {}
  void sync(Machine& m) override {
    apply_due(m);
    check(m, Where::sync);
  }
  // A key read with no key waiting: the next event comes at once, unless the target comes first.
  void wait_for_input(Machine& m) override {
    for (;;) {
      const std::optional<RecordedEvent> next = peek();
      const uint64_t goal = target_end_ ? current().end_ns : target_ns_;
      if (next && next->t_ns <= goal) {
        if (next->t_ns > m.clock.now_ns) m.clock.now_ns = next->t_ns;
        apply_due(m);
        return;
      }
      // Nothing happens before the target (or ever, at the run's end): time passes to it.
      if (goal > m.clock.now_ns) m.clock.now_ns = goal;
      stand(m);
    }
  }

  // ---- the host ----

  void safe_point(Machine& m) override {
    if (put_back_ != nullptr) {
      const Moment* moment = put_back_;
      put_back_ = nullptr;
      put_back(m, *moment);
    } else {
      keep_moment(m);
    }
    session_->safe_point(m);
    check(m, Where::look);
  }
  void host_key(Machine& m, HostKey key) override { session_->host_key(m, key); }
  void open_file(Machine& m, const std::string& path) override { session_->open_file(m, path); }
  void input_wait(Machine& m, InputRead read) override {
    session_->input_wait(m, read);
    check(m, Where::look);
  }
  void phase_changed(Machine& m, Phase from) override { session_->phase_changed(m, from); }
  void ending(Machine& m) override { session_->ending(m); }
};

// ---- the caller's side ------------------------------------------------------------------------

Replay::Replay(Making making, ReplaySettings settings) : making_(std::move(making)) {
  uint64_t start = 0;
  for (const MakingRun& r : making_.runs) {
    run_starts_.push_back(start);
    start += r.end_ns;
  }
  length_ns_ = making_.length_ns();
  engine_ = std::make_unique<Engine>(making_, run_starts_, std::move(settings));
  seek(0);
}

Replay::~Replay() = default;

void Replay::seek(uint64_t t_ns) {
  if (making_.runs.empty()) return;
  if (t_ns > length_ns_) t_ns = length_ns_;
  // The run it falls in: a run's end belongs to it, the next one begins just after.
  size_t run = 0;
  while (run + 1 < making_.runs.size() && t_ns > run_starts_[run] + making_.runs[run].end_ns) ++run;
  const uint64_t in_run = t_ns - run_starts_[run];
  engine_->target_run_ = run;
  engine_->target_ns_ = in_run;
  engine_->target_end_ = in_run >= making_.runs[run].end_ns;
  engine_->strand_.resume();
}

uint64_t Replay::position_ns() const {
  if (making_.runs.empty()) return 0;
  return run_starts_[engine_->run_] + engine_->position_ns_;
}

size_t Replay::run() const {
  return engine_->run_;
}

const Machine& Replay::machine() const {
  // A making of no run (no file holds one) shows the PC switched off.
  static const Machine switched_off;
  return engine_->machine_ ? *engine_->machine_ : switched_off;
}

std::optional<std::string> Replay::failure() const {
  return engine_->failure_;
}

size_t Replay::moments() const { return engine_->moments_.size(); }
size_t Replay::moment_bytes() const { return engine_->moment_bytes_; }

std::vector<uint64_t> making_event_times(const Making& making) {
  std::vector<uint64_t> times;
  uint64_t start = 0;
  for (const MakingRun& r : making.runs) {
    RecordReader in(r.input);
    RecordedEvent e;
    while (in.next(e)) times.push_back(start + e.t_ns);
    start += r.end_ns;
  }
  return times;
}

}  // namespace platform
