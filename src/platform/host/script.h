// The scripted run: a script of timed input events, parsed once and replayed on emulated time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct Machine;
struct Script;       // parsed events (script.cpp)
struct ScriptEvent;

// The largest time of day at power-on, in seconds (--seed N, seed N).
inline constexpr int64_t k_largest_seed = INT64_C(1) << 40;

struct ScriptError {
  int line = 0;          // 1-based; 0 when the file could not be read
  std::string message;
};

// Replays a parsed script on a machine: events are due when the emulated clock reaches them.
class ScriptPlayer {
 public:
  // Parses the file; on failure answers nullptr and fills error. The screenshot and state lines
  // write only new files, named plainly, into output_dir: a line naming anything else (a path, a
  // hidden name, a file or link already there, a name an earlier line writes) is refused here.
  static std::unique_ptr<ScriptPlayer> load(const std::string& path, ScriptError& error,
                                            const std::string& output_dir = ".");
  static std::unique_ptr<ScriptPlayer> parse(const std::string& text, ScriptError& error,
                                             const std::string& output_dir = ".");
  ~ScriptPlayer();

  // Applies every event whose time has come (mouse, keys, screenshots, state files). A wait idle
  // holds back the events after it until the machine's idle watch finds the program waiting for
  // input; from then on they run that much later. One that waits past its timeout reports its
  // line on stderr (and to the backend) and skips the rest of the script.
  void apply_due(Machine& m);
  // Time of the next event not yet applied, if any (for a wait idle, when its wait begins).
  std::optional<uint64_t> next_event_ns() const;
  // The script's time cursor at its end: when the machine is switched off (so far as the wait
  // idle lines have run; at once after one waited in vain).
  uint64_t end_ns() const;
  // The time of day at power-on that the script asks for (seed N), if any.
  std::optional<int64_t> seed() const;
  bool exhausted() const;
  // Screenshots and state files of the script that could not be written (each was reported).
  int write_failures() const { return write_failures_; }
  // A wait idle waited in vain (it was reported), and the rest of the script was skipped.
  bool timed_out() const { return timed_out_; }

 private:
  explicit ScriptPlayer(std::unique_ptr<Script> script);
  void give_up(Machine& m, const ScriptEvent& e);
  std::unique_ptr<Script> script_;
  std::string source_;  // the file's name as messages quote it; empty for parsed text
  size_t next_ = 0;
  uint64_t shift_ns_ = 0;  // what the wait idle lines so far added to the script's times
  std::optional<uint64_t> stopped_at_ns_;
  int write_failures_ = 0;
  bool timed_out_ = false;
};

}  // namespace platform
