// The replay of a making: each run of the program played again from its power-on, on a machine
// of the replay's own, fed the run's input at the emulated times it came, its undo, redo and opens
// served by a session of its own (which writes nothing: no save, no autosave). A caller drives it:
// it asks for a moment of the making and reads the screen there.
//
//   Replay replay(making, {app::quorlith_main, font_dir});
//   for (uint64_t t = 0; t < replay.length_ns(); t += step) {
//     replay.seek(t);                       // forward: plays on; back: from a kept moment
//     use(replay.machine().graphics);       // the screen and palette at replay.position_ns()
//   }
//   replay.seek(replay.length_ns());        // the end: the saved picture, exactly
//
// Times are the making's: its runs end to end, each from its power-on (run_starts()). Going
// forward plays on from where the replay stands (or from a moment kept far ahead, once played
// there); going back starts again from the nearest moment kept at or before the target (the program's whole state at one of its safe points, kept every
// few seconds of the making, thinned out to stay within a memory budget), so a seek anywhere
// in an hour's making takes a fraction of a second. The program runs on a strand of the replay's
// (a thread; in the page, a fiber), which stands still between seeks: read machine() only
// between them, from the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/session/making.h"

namespace platform {

struct Machine;

struct ReplaySettings {
  std::function<int()> program;   // the program's entry on the bound machine (app::quorlith_main)
  std::string font_directory;     // the bundled fonts, as the recording run had them
  uint64_t moment_interval_ns = uint64_t{5} * 1000000000;  // a moment kept this often, at first
  size_t moment_budget_bytes = size_t{384} << 20;         // beyond it every other one goes
  // Called on the replay's strand wherever it might stand (each backend sync and look) while it
  // plays, with the making's time there: a watcher that needs every stretch of the making (the
  // time-lapse) sees it without a seek each time.
  std::function<void(const Machine&, uint64_t making_ns)> watch = {};
};

class Replay {
 public:
  Replay(Making making, ReplaySettings settings);
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  const Making& making() const { return making_; }
  uint64_t length_ns() const { return length_ns_; }
  // Where each run begins in the making's time.
  const std::vector<uint64_t>& run_starts() const { return run_starts_; }

  // Plays to the making's time t (at most length_ns()) and stands there. At the end of a run it
  // stands where that run's session was kept (the saved picture for the last run).
  void seek(uint64_t t_ns);
  // Where it stands: the emulated time of the screen machine() shows, in the making's time: at
  // the first sync at or past the time asked for, so past it by what the call then running
  // costs (under a millisecond mostly, tens of them for a large fill); exactly the end at the end.
  uint64_t position_ns() const;
  bool at_end() const { return position_ns() >= length_ns_; }
  // The run it stands in (an index into making().runs).
  size_t run() const;
  // The replay's machine as it stands: the screen, palette, mouse (its cursor), the program's
  // state. Valid until the next seek.
  const Machine& machine() const;
  // Why the replay could not go on, when it could not (the program did not start, or ended
  // before the run's end): the run stays where it stopped.
  std::optional<std::string> failure() const;
  // How many moments are kept now, and their bytes (for the benchmarks).
  size_t moments() const;
  size_t moment_bytes() const;

  struct Engine;  // replay.cpp

 private:
  Making making_;
  std::vector<uint64_t> run_starts_;
  uint64_t length_ns_ = 0;
  std::unique_ptr<Engine> engine_;
};

// The making's time of each input event (of every run, in order): where the making is busy, for
// a time-lapse to skip the idle stretches between.
std::vector<uint64_t> making_event_times(const Making& making);

}  // namespace platform
