// The end-to-end harness: runs the real quorlith binary on a script in a temporary directory and
// reads back what it wrote (screenshot, state file, audio log), plus golden image comparison.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/png.h"

namespace e2e {

// ---- JSON (the state file) --------------------------------------------------------------------

struct Json {
  enum class Type { null, boolean, number, string, array, object };
  Type type = Type::null;
  bool boolean = false;
  double number = 0.0;
  std::string string;
  std::vector<Json> array;
  std::vector<std::pair<std::string, Json>> object;  // in file order

  bool is_null() const { return type == Type::null; }
  bool has(const std::string& key) const;
  // The member `key` of an object; a null value when absent.
  const Json& operator[](const std::string& key) const;
  const Json& operator[](size_t index) const { return array.at(index); }
  int as_int() const { return static_cast<int>(number); }
  int64_t as_int64() const { return static_cast<int64_t>(number); }
};

// Parses JSON text; nullopt (and a message in error) when it is not valid JSON.
std::optional<Json> parse_json(const std::string& text, std::string* error = nullptr);

// ---- screenshots ------------------------------------------------------------------------------

// A screenshot as the project's PNG codec reads it: palette indices and RGB palette entries.
struct Screenshot : platform::IndexedImage {
  int pixel(int x, int y) const { return indices.at(static_cast<size_t>(y * width + x)); }
  // Pixels of `index` in the rectangle (corners inclusive).
  int count(int index, int x1, int y1, int x2, int y2) const;
  int count(int index) const { return count(index, 0, 0, width - 1, height - 1); }
};

std::optional<Screenshot> read_png(const std::filesystem::path& path);
bool write_png(const std::filesystem::path& path, const Screenshot& shot);

// Compares shot with tests/golden/NAME.png by palette index. A missing reference is written as
// a candidate and fails; a mismatch writes NAME-ACTUAL.png beside it and fails with the count.
// (golden_dir: another folder of references, for the harness's own tests.)
::testing::AssertionResult compare_golden(const std::string& name, const Screenshot& shot,
                                          const std::filesystem::path& golden_dir = QUORLITH_GOLDEN_DIR);

// ---- runs -------------------------------------------------------------------------------------

struct AudioEntry {
  double ms = 0.0;
  double hz = 0.0;
};

struct RunResult {
  int status = -1;               // the exit status; -1 when the process did not exit normally
  std::string out, err;          // standard output and standard error
  std::shared_ptr<const std::filesystem::path> dir;  // the working directory (removed at the end)
  std::optional<Screenshot> screenshot;  // --screenshot at the end of the run
  std::optional<Json> state;             // --state at the end of the run
  std::vector<AudioEntry> audio;         // --audio-log
  bool audio_log_written = false;

  std::filesystem::path file(const std::string& name) const { return *dir / name; }
  bool exists(const std::string& name) const;
  // A screenshot or state file that a script command wrote into the working directory.
  std::optional<Screenshot> read_screenshot(const std::string& name) const;
  std::optional<Json> read_state(const std::string& name) const;
};

// Runs `quorlith --headless --script <script> --seed 1 --screenshot --state --audio-log` plus
// extra_args in a fresh working directory; the script's relative paths are in that directory.
RunResult run_script(const std::string& script, const std::vector<std::string>& extra_args = {});

// Runs the binary with exactly these arguments, in a fresh working directory.
RunResult run_binary(const std::vector<std::string>& args);

}  // namespace e2e
