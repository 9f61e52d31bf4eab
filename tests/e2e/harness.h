// The end-to-end harness: runs the real quorlith binary on a script in a temporary directory and
// reads back what it wrote (screenshot, state file, audio log), plus golden image comparison and
// the script pieces and checks the scenarios share.
//
// Sections: JSON; screenshots; runs; script pieces; checks; the brush shape dialog; the text tool
// and the strip's dialogs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "globals/tool_code.h"
#include "platform/host/png.h"
#include "workspace/layout.h"

namespace e2e {

// ---- JSON (the state file) --------------------------------------------------------------------

struct JsonMember;

struct Json {
  enum class Type { null, boolean, number, string, array, object };
  Type type = Type::null;
  bool boolean = false;
  double number = 0.0;
  std::string string;
  std::vector<Json> array;
  // A named struct, not a std::pair: clang 14 with libstdc++ 12 cannot complete a pair holding
  // the type being defined.
  std::vector<JsonMember> object;  // in file order

  bool is_null() const { return type == Type::null; }
  bool has(const std::string& key) const;
  // The member `key` of an object; a null value when absent.
  const Json& operator[](const std::string& key) const;
  const Json& operator[](size_t index) const { return array.at(index); }
  int as_int() const { return static_cast<int>(number); }
  int64_t as_int64() const { return static_cast<int64_t>(number); }
};

struct JsonMember {
  std::string first;
  Json second;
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
  bool stopped = false;          // killed by the harness after Process::stop_after_s
  long peak_rss_kb = 0;          // the program's largest resident set, when Process::measure_peak_rss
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

// Which binary runs, and under what limits.
struct Process {
  std::string binary = QUORLITH_BINARY;  // or QUORLITH_ASAN_BINARY, the sanitized copy
  long long max_file_bytes = -1;         // RLIMIT_FSIZE for the run (SIGXFSZ ignored); -1: none
  int stop_after_s = 0;                  // a run that hangs is killed after this many seconds; 0: never
  bool measure_peak_rss = false;         // the program's own peak memory, into RunResult::peak_rss_kb
};

// Runs `quorlith --headless --script <script> --seed 1 --screenshot --state --audio-log` plus
// extra_args in a fresh working directory; the script's relative paths are in that directory.
RunResult run_script(const std::string& script, const std::vector<std::string>& extra_args = {},
                     const Process& process = {});

// Runs the binary with exactly these arguments, in a fresh working directory (or in `dir`).
RunResult run_binary(const std::vector<std::string>& args, const Process& process = {});

// A fresh working directory, removed when the last holder lets go of it.
std::shared_ptr<const std::filesystem::path> make_run_dir();
RunResult run_binary_in(std::shared_ptr<const std::filesystem::path> dir, const std::vector<std::string>& args,
                        const Process& process = {});

// ---- script pieces ----------------------------------------------------------------------------

using globals::Tool;
using workspace::k_area_bottom;
using workspace::k_area_left;
using workspace::k_area_right;
using workspace::k_area_top;
using workspace::k_home_x;
using workspace::k_home_y;

// One timer tick of the PC (65536 / 1193180 s) in milliseconds.
inline constexpr double k_tick_ms = 65536.0 * 1000.0 / 1193180.0;

// The title animation runs until a key is waiting; that key is the first command.
inline constexpr const char* k_start = "wait 1s\n";
// Shapes are drawn in colour 9 until a colour is picked.
inline constexpr int k_start_color = 9;
// The VGA's standard palette (0x00BBGGRR), which F4 and the end of the title put back.
inline constexpr std::array<int64_t, 16> k_standard_palette = {
    0x000000, 0x2A0000, 0x002A00, 0x2A2A00, 0x00002A, 0x2A002A, 0x00152A, 0x2A2A2A,
    0x151515, 0x3F1515, 0x153F15, 0x3F3F15, 0x15153F, 0x3F153F, 0x153F3F, 0x3F3F3F};

// A tool's code as the state file gives it ("type", "oldtype").
constexpr int code(Tool t) { return static_cast<int>(t); }

// Lets the title sweep run a moment, then stops it with "r" (tool 1, already current) and waits
// until the workspace is drawn.
std::string after_title();
// "X Y" for a script line.
std::string at(int x, int y);
// A short press of one button at (x, y), then a wait, button up, until the program has done with it.
std::string click(int x, int y, const char* button = "left");
// A tool chosen by its button in the tool column; empty for a tool without a button.
std::string tool(Tool t);
// A drawing colour picked in the colour bar (left press on swatch i).
std::string pick(int index);

// ---- checks -----------------------------------------------------------------------------------

// The state file `name` that a script command wrote, or an empty object when it is missing.
Json state_of(const RunResult& r, const std::string& name);
// The integer `key` of the final state, or -999 when there is no final state.
int state_int(const RunResult& r, const char* key);
// A script screenshot, or an empty one (every comparison fails) when it is missing.
Screenshot shot_of(const RunResult& r, const std::string& name);
// A JSON value as text, so that whole states can be compared and shown.
std::string dump(const Json& j);
// Indices whose entry of the list `table` ("palette" or "c_array") differs from the standard palette.
std::vector<int> changed_from_standard(const Json& state, const char* table);

// Pixels whose palette index differs between a and b in the rectangle (corners inclusive);
// -1 when either is empty.
int differing(const Screenshot& a, const Screenshot& b, int x1, int y1, int x2, int y2);
int differing(const Screenshot& a, const Screenshot& b);
// The rectangle (corners inclusive) of a screenshot as a screenshot of its own, palette kept.
Screenshot crop(const Screenshot& s, int x1, int y1, int x2, int y2);

// Within 5 Hz of target.
bool near_hz(double hz, double target);
// Warbles in the audio log: the four tones 500, 2000, 1000, 750 Hz in a row, then silence.
int count_warbles(const std::vector<AudioEntry>& audio);
// Beeps of `hz` in the audio log (a tone starting at that pitch).
int beeps(const std::vector<AudioEntry>& audio, double hz);

// ---- the brush shape dialog -------------------------------------------------------------------

namespace brush {

using Pixels = std::set<std::pair<int, int>>;

// Opening the dialog saves and draws 400 x 200 pixels: wait until it is drawn.
inline constexpr const char* k_open = "key Alt+F10\nwait idle\n";
inline constexpr const char* k_closed = "wait idle\n";

// The middle of the dialog's cell for `shape` (1..4 in row 1, 5..8 in row 2).
std::pair<int, int> cell_middle(int shape);
// Keys one after the other, each waited for (a beep takes three ticks).
std::string keys(const std::vector<std::string>& names);
// A dialog session: `inside` runs while it is open, then Enter closes it.
std::string dialog(const std::string& inside);
// The brush `shape` chosen with a press on its cell, and the size moved by `size_steps`
// (Ctrl+Right for positive, Ctrl+Left for negative).
std::string choose(int shape, int size_steps = 0);
// Pixels of `index` in the rectangle (corners inclusive).
Pixels pixels_of(const Screenshot& s, int index, int x1, int y1, int x2, int y2);
// What each stamp should cover around (x, y) at half-size s.
Pixels expected_stamp(int shape, int x, int y, int s);

}  // namespace brush

// ---- the text tool and the strip's dialogs ----------------------------------------------------

namespace text {

// Title ended; the filled rectangle tool draws in colour 9 from (150, 150) to its mirror corner
// (588, 334), so that every save-under and strip has something to put back; then the drawing
// colour becomes 14.
std::string with_background();
inline constexpr int k_background_color = 9;
inline constexpr int k_text_color = 14;

// The text tool chosen by its "A" button (which leaves font 3 at size 8, 30 pixels high).
std::string text_tool();
inline constexpr int k_text_tool_height = 30;

// Text entry started by a press at (x, y); the mouse stays there.
std::string enter_at(int x, int y);
// Keys one after the other, with no pause between them.
std::string keys(const std::vector<std::string>& names);
// `piece` n times.
std::string repeat(const std::string& piece, int n);

// Until every waiting key is taken and every dialog drawn.
inline constexpr const char* k_settle = "wait idle\n";

// The strip's boxes, pressed well inside.
std::string open_fonts(const char* button = "left");
std::string open_sizes(const char* button = "left");
std::string open_vectors(const char* button = "left");

}  // namespace text

}  // namespace e2e
