// The replay's launcher: reads the file's making and plays it.
#include "replay_launch.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>

#include "app/quorlith.h"
#include "platform/host/input_file.h"
#include "platform/host/output_file.h"
#include "platform/host/message_text.h"
#include "platform/host/png.h"
#include "platform/host/state_file.h"
#include "platform/machine/machine.h"
#include "platform/sdl/replay_window.h"
#include "platform/session/replay.h"
#include "platform/session/session_file.h"

// Splits the text at commas and collects nanoseconds in a local list, so moments_ns keeps its old
// contents unless every item parses. The item "end" becomes end_marker; "12.5s" and "12.5" both
// become 12500000000. An empty text yields no items and is refused.
bool parse_replay_moments(const std::string& text, std::vector<uint64_t>& moments_ns, uint64_t end_marker) {
  std::stringstream in(text);
  std::string item;
  std::vector<uint64_t> result;
  while (std::getline(in, item, ',')) {
    if (item == "end") {
      result.push_back(end_marker);
      continue;
    }
    // One trailing s is dropped before parsing, so a lone "s" leaves an empty item and is refused
    // below.
    if (!item.empty() && item.back() == 's') item.pop_back();
    double seconds = 0.0;
    auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), seconds);
    // The whole item must be consumed, so "5x" fails. Writing the test as !(seconds >= 0.0) also
    // refuses NaN, which from_chars accepts, and the bound of 1e9 seconds keeps the product at
    // 1e18 or less, within the range of llround's result.
    if (item.empty() || ec != std::errc() || ptr != item.data() + item.size() || !(seconds >= 0.0) || seconds > 1e9) {
      return false;
    }
    result.push_back(static_cast<uint64_t>(std::llround(seconds * 1e9)));
  }
  if (result.empty()) return false;
  moments_ns = std::move(result);
  return true;
}

namespace {

// The file's making, or the reason there is none (on stderr).
bool read_making(const std::string& path, platform::Making& making) {
  std::vector<uint8_t> bytes;
  std::string error;
  platform::OpenedFile file;
  const std::string name = platform::escaped(path);
  if (!platform::read_file(path, bytes, error) || !platform::decode_session_png(bytes, file, error)) {
    std::fprintf(stderr, "quorlith: cannot replay %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  if (!file.session) {
    std::fprintf(stderr, "quorlith: cannot replay %s: it was not saved by Quorlith\n", name.c_str());
    return false;
  }
  // Tested before the missing making, so that a making that could not be read is reported with its
  // own reason and not as absent.
  if (!file.making_error.empty()) {
    std::fprintf(stderr, "quorlith: cannot replay %s: %s (its picture and session open all the same)\n", name.c_str(),
                 file.making_error.c_str());
    return false;
  }
  if (!file.making || file.making->runs.empty()) {
    std::fprintf(stderr, "quorlith: cannot replay %s: it holds no making (saved with Ctrl+Shift+S or --no-making)\n",
                 name.c_str());
    return false;
  }
  // Moved out only after every check, so the caller's making is untouched on failure.
  making = std::move(*file.making);
  return true;
}

}  // namespace

// Returns 2 when there is no making to play, 1 when no window could show it, 3 when an output file
// could not be written, else 0.
int run_replay(const ReplayLaunch& launch) {
  platform::Making making;
  if (!read_making(launch.file, making)) return 2;
  platform::Replay replay(std::move(making), {app::quorlith_main, launch.font_directory});
  if (launch.headless) {
    if (launch.moments_ns.empty()) replay.seek(replay.length_ns());
    // Moments are visited in the order given, and the screenshot and state below show the last
    // one: 10 s then 5 s leaves the replay at 5 s.
    for (uint64_t t : launch.moments_ns) replay.seek(t);
  } else {
    platform::ReplayWindowOptions window;
    window.scale = launch.scale;
    window.scaling = launch.scaling;
    window.fullscreen = launch.fullscreen;
    window.name = std::filesystem::path(launch.file).filename().string();
    if (launch.no_display) std::fputs("quorlith: no display: --no-display was given\n", stderr);
    if (launch.no_display || !platform::play_replay_window(replay, window)) {
      std::fprintf(stderr, "quorlith: no display to replay in (try --headless with --screenshot)\n");
      return 1;
    }
  }
  // A stopped replay is only reported: the files are still written from where it stands, and the
  // exit status does not change.
  if (std::optional<std::string> failure = replay.failure()) {
    std::fprintf(stderr, "quorlith: the replay of %s stopped: %s\n", platform::escaped(launch.file).c_str(),
                 failure->c_str());
  }
  int status = 0;
  const platform::Machine& m = replay.machine();
  if (!launch.screenshot.empty()) {
    if (platform::WriteResult r = platform::write_screenshot_png(launch.screenshot, m.graphics); !r) {
      platform::report_write_failure("screenshot", launch.screenshot, r);
      status = 3;
    }
  }
  if (!launch.state.empty()) {
    if (platform::WriteResult r = platform::write_state_file(launch.state, m); !r) {
      platform::report_write_failure("state file", launch.state, r);
      status = 3;
    }
  }
  return status;
}
