// The page's time-lapse maker: a second, small WebAssembly build of the program that runs in a
// Web Worker, the page's counterpart of the window's child `quorlith --timelapse`, so that the page
// goes on while a making replays. The worker's script (src/platform/web/timelapse_worker.js) puts
// the saved drawing and the page's fonts into this build's file system, calls web_timelapse and
// posts the progress and the finished GIF back to the page.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <emscripten.h>

#include "app/quorlith.h"
#include "platform/capture/timelapse.h"
#include "platform/host/script.h"
#include "platform/machine/machine.h"
#include "platform/session/replay.h"
#include "platform/session/session_file.h"

// The share of the making replayed so far, in whole percents, posted to the page.
EM_JS(void, qt_progress, (int percent), { postMessage({progress: percent}); });

namespace {

// Where the worker's script puts the page's bundled fonts, as the page has them.
constexpr const char* k_font_dir = "/fonts";
std::string g_error;

}  // namespace

namespace {

int status_of(platform::TimelapseOutcome outcome) {
  switch (outcome) {
    case platform::TimelapseOutcome::written: return 0;
    case platform::TimelapseOutcome::making_refused: return 4;
    default: return 3;
  }
}

// A saved drawing: its making, every run of it.
int saved_drawing(const std::vector<uint8_t>& bytes, const char* to, platform::TimelapseLength length,
                  const std::function<void(double)>& progress) {
  platform::OpenedFile file;
  if (!platform::making_of_png(bytes, file, g_error)) return 2;
  return status_of(platform::render_making_timelapse(std::move(*file.making), {app::quorlith_main, k_font_dir}, length,
                                                     progress, *file.session, to, g_error));
}

// An input record (what Ctrl+F8 hands over when no making can be kept, the title still running).
int input_record(const char* from, const char* to, platform::TimelapseLength length,
                 const std::function<void(double)>& progress) {
  platform::ScriptError error;
  std::unique_ptr<platform::ScriptPlayer> script = platform::ScriptPlayer::load(from, error, "/");
  if (!script) {
    g_error = error.message;
    return 2;
  }
  platform::TimelapseRun run;
  run.script = script.get();
  run.undoes = platform::script_undoes(from);
  const int64_t seed = script->seed() ? *script->seed() : 0;
  run.configure = [seed](platform::Machine& m) {
    m.clock.time_of_day_base = seed;
    m.font_directory = k_font_dir;
  };
  run.program = [] { return app::quorlith_main(); };
  run.length = length;
  run.progress = progress;
  return status_of(platform::render_timelapse(run, to, g_error));
}

}  // namespace

// The time-lapse of the file at `from` (a saved drawing with its making, or an input record) into
// the new file `to`, `length_s` seconds long: 0 when written, 2 when the file has nothing to
// replay, 4 when its replay could not make one, 3 when the GIF could not be written (as `quorlith
// --timelapse` exits); web_timelapse_error() then says why.
extern "C" EMSCRIPTEN_KEEPALIVE int web_timelapse(const char* from, const char* to, double length_s) {
  // Emscripten starts with a umask that takes every permission away: the worker could not read
  // the GIF back for the page.
  ::umask(022);
  g_error.clear();
  std::vector<uint8_t> bytes;
  if (!platform::read_file(from, bytes, g_error)) return 2;
  platform::TimelapseLength length;
  length.total_ns = static_cast<uint64_t>(length_s * 1e9);
  int shown = -1;
  auto progress = [&shown](double share) {
    const int percent = static_cast<int>(std::min(share, 1.0) * 100.0);
    if (percent == shown) return;
    shown = percent;
    qt_progress(percent);
  };
  static constexpr uint8_t k_png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const bool png = bytes.size() >= 8 && std::equal(k_png, k_png + 8, bytes.begin());
  return png ? saved_drawing(bytes, to, length, progress) : input_record(from, to, length, progress);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_timelapse_error() { return g_error.c_str(); }
