// The scripted run: a script of timed input events, parsed once and replayed on emulated time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct Machine;
struct Script;  // parsed events (script.cpp)

// The largest time of day at power-on, in seconds (--seed N, seed N).
inline constexpr int64_t k_largest_seed = INT64_C(1) << 40;

struct ScriptError {
  int line = 0;          // 1-based; 0 when the file could not be read
  std::string message;
};

// Replays a parsed script on a machine: events are due when the emulated clock reaches them.
class ScriptPlayer {
 public:
  // Parses the file; on failure answers nullptr and fills error.
  static std::unique_ptr<ScriptPlayer> load(const std::string& path, ScriptError& error);
  static std::unique_ptr<ScriptPlayer> parse(const std::string& text, ScriptError& error);
  ~ScriptPlayer();

  // Applies every event whose time has come (mouse, keys, screenshots, state files).
  void apply_due(Machine& m);
  // Time of the next event not yet applied, if any.
  std::optional<uint64_t> next_event_ns() const;
  // The script's time cursor at its end: when the machine is switched off.
  uint64_t end_ns() const;
  // The time of day at power-on that the script asks for (seed N), if any.
  std::optional<int64_t> seed() const;
  bool exhausted() const;
  // Screenshots and state files of the script that could not be written (each was reported).
  int write_failures() const { return write_failures_; }

 private:
  explicit ScriptPlayer(std::unique_ptr<Script> script);
  std::unique_ptr<Script> script_;
  size_t next_ = 0;
  int write_failures_ = 0;
};

}  // namespace platform
