// The launcher of the page: the page's settings (?seed=, ?speed=, ?script=) arrive as a command
// line; it builds and configures the emulated PC, runs the program on the browser backend and
// tells the page when the program has ended. With ?replay= it plays an opened drawing's making
// instead (platform/web/replay_page.h).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include <emscripten.h>

#include "app/quorlith.h"
#include "platform/capture/captures.h"
#include "platform/capture/timelapse.h"
#include "platform/host/script.h"
#include "platform/machine/machine.h"
#include "platform/session/autosave.h"
#include "platform/session/making.h"
#include "platform/session/session.h"
#include "platform/session/session_file.h"
#include "platform/web/replay_page.h"
#include "platform/web/web_backend.h"

namespace {

// Where the page's file system holds the bundled fonts (packed in at build time).
constexpr const char* k_font_dir = "/fonts";
// Where a script's screenshot and state lines write: a folder of their own, so that no script can
// name the saves and captures the page offers as downloads.
constexpr const char* k_script_output_dir = "/script-outputs";
constexpr double k_max_speed = 100.0;

struct Options {
  std::optional<int64_t> seed;
  double speed = 1.0;  // 0: as fast as possible
  std::string script;
  std::string replay;  // "Watch how it was drawn": the drawing whose making the page plays
};

// The page builds this command line itself, from its address: a bad value is the user's.
bool parse_options(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view name = argv[i], value = argv[i + 1];
    if (name == "--seed") {
      int64_t seed = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (ec != std::errc() || ptr != value.data() + value.size() || seed < 0 || seed > platform::k_largest_seed) {
        error = "bad value \"" + std::string(value) + "\" for seed";
        return false;
      }
      o.seed = seed;
    } else if (name == "--speed") {
      if (value == "max") {
        o.speed = 0.0;
        continue;
      }
      // argv's strings end in a zero, so strtod sees exactly the value.
      char* end = nullptr;
      const double speed = std::strtod(argv[i + 1], &end);
      if (value.empty() || end != argv[i + 1] + value.size() || !(speed > 0.0) || speed > k_max_speed) {
        error = "bad value \"" + std::string(value) + "\" for speed";
        return false;
      }
      o.speed = speed;
    } else if (name == "--script") {
      o.script = value;
    } else if (name == "--replay") {
      o.replay = value;
    }
  }
  return true;
}

// Where the page keeps the autosave: a folder the page fills from the browser's storage
// (IndexedDB) before the program starts, and copies back there after each write.
constexpr const char* k_autosave_dir = "/autosave";
platform::Autosave* g_autosave = nullptr;
platform::Session* g_session = nullptr;

// What the autosave costs the page's one thread: at the program's safe points (where it takes
// the session when the history moved, and hands it over), and where the page writes what is due
// in its idle time (encoded, written, and the folder stored by the page).
struct AutosaveCosts {
  int takes = 0;
  double take_max_ms = 0.0;
  double look_max_ms = 0.0;  // any safe point's
  int writes = 0;
  double write_total_ms = 0.0, write_max_ms = 0.0;
};
AutosaveCosts g_autosave_costs;
bool g_autosave_wrote = false;

// Tells the page when what waits is due, so that it writes it when it is next idle after that.
void tell_page_when_due(platform::Autosave& autosave) {
  if (std::optional<std::chrono::milliseconds> due = autosave.due_in()) {
    platform::web_autosave_due(static_cast<double>(due->count()));
  }
}

// A page's own run keeps its drawing and resumes the last one (with its making, which this run's
// carries on); a scripted run (the page's tests, a demonstration) neither.
std::unique_ptr<platform::Autosave> start_autosave(const Options& o, platform::Session& session, bool& resumes) {
  if (!o.script.empty()) return nullptr;
  auto autosave = std::make_unique<platform::Autosave>(k_autosave_dir, false);
  autosave->write_when_asked();
  if (std::optional<platform::KeptSession> kept = autosave->prepare(platform::StartChoice::usual)) {
    session.resume_at_start(std::move(kept->file), kept->path, std::move(kept->message));
    resumes = true;
  }
  autosave->on_written([] {
    g_autosave_wrote = true;
    platform::web_autosave_written();
  });
  platform::Autosave* keeper = autosave.get();
  session.after_each_look([keeper, &session](platform::Machine& m) {
    const double start = emscripten_get_now();
    bool took = false;
    keeper->observe(m, session.history().changes(), [&session, &m, &took] {
      took = true;
      return session.snapshot_to_save(m);
    });
    tell_page_when_due(*keeper);
    const double ms = emscripten_get_now() - start;
    AutosaveCosts& c = g_autosave_costs;
    c.look_max_ms = std::max(c.look_max_ms, ms);
    if (took) {
      ++c.takes;
      c.take_max_ms = std::max(c.take_max_ms, ms);
    }
  });
  g_autosave = keeper;
  g_session = &session;
  return autosave;
}

}  // namespace

// The page is being left (a reload, a closed tab): what waits for its interval is written now.
extern "C" EMSCRIPTEN_KEEPALIVE void web_autosave_now() {
  if (g_autosave != nullptr) g_autosave->flush();
}

// The page is idle after the time web_autosave_due named: what is due is written now.
extern "C" EMSCRIPTEN_KEEPALIVE void web_autosave_write() {
  if (g_autosave == nullptr) return;
  const double start = emscripten_get_now();
  g_autosave_wrote = false;
  g_autosave->write_due();
  const double ms = emscripten_get_now() - start;
  AutosaveCosts& c = g_autosave_costs;
  if (g_autosave_wrote) {
    ++c.writes;
    c.write_total_ms += ms;
    c.write_max_ms = std::max(c.write_max_ms, ms);
  }
  tell_page_when_due(*g_autosave);
}

// Whether leaving the page now would lose nothing of the drawing: the autosave's folder holds the
// session as it is (the page then knows whether the browser's storage has the folder too).
extern "C" EMSCRIPTEN_KEEPALIVE int web_autosave_holds() {
  return g_autosave != nullptr && g_session != nullptr && g_autosave->holds(g_session->history().changes()) ? 1 : 0;
}

// The autosave's costs (AutosaveCosts): 0 safe points that took the session, 1 the largest of
// them, 2 the largest of any safe point, 3 writes in the page's idle time, 4 their total ms,
// 5 the largest.
extern "C" EMSCRIPTEN_KEEPALIVE double web_autosave_stat(int which) {
  const AutosaveCosts& c = g_autosave_costs;
  switch (which) {
    case 0: return c.takes;
    case 1: return c.take_max_ms;
    case 2: return c.look_max_ms;
    case 3: return c.writes;
    case 4: return c.write_total_ms;
    default: return c.write_max_ms;
  }
}

int main(int argc, char** argv) {
  // Emscripten starts with a umask that takes every permission away, so files the host writes
  // (saves, screenshots) could not be read back for their downloads: use a shell's usual one.
  ::umask(022);
  Options o;
  std::string error;
  if (!parse_options(argc, argv, o, error)) {
    platform::web_refuse_start(error);
    return 2;
  }
  // The replay instead of the program: it keeps no autosave and saves nothing.
  if (!o.replay.empty()) return platform::web::play_replay_page(o.replay, app::quorlith_main, k_font_dir);
  std::unique_ptr<platform::ScriptPlayer> script;
  if (!o.script.empty()) {
    platform::ScriptError script_error;
    ::mkdir(k_script_output_dir, 0755);
    script = platform::ScriptPlayer::load(o.script, script_error, k_script_output_dir);
    if (!script) {
      platform::web_refuse_start(script_error.line > 0
                                     ? "script line " + std::to_string(script_error.line) + ": " + script_error.message
                                     : "script: " + script_error.message);
      return 2;
    }
  }

  // A script's own seed stands unless the page's address names one.
  if (!o.seed && script && script->seed()) o.seed = script->seed();

  auto m = std::make_unique<platform::Machine>();
  platform::MachineBinding binding(*m);
  m->clock.time_of_day_base = o.seed ? *o.seed : static_cast<int64_t>(std::time(nullptr));
  m->font_directory = k_font_dir;
  if (o.speed > 0.0) m->clock.cost_scale = o.speed;
  m->text_out = platform::web_text_out;

  platform::WebOptions web;
  web.speed = o.speed;
  web.script = script.get();
  platform::Session session(web.save_dir);
  platform::CaptureOptions capture_options;
  capture_options.dir = web.capture_dir;
  bool resumes = false;
  std::unique_ptr<platform::Autosave> autosave = start_autosave(o, session, resumes);
  platform::Captures captures(*m, session, capture_options);
  m->host = &captures;
  // The making, as the window keeps it: this run's input (the captures' record), the files it
  // opens and the makings they carry, in every save and in the autosave.
  platform::MakingRecorder making(*m, captures.input_record());
  session.on_file_read([&making](const std::string& path, const platform::OpenedFile* file, int w, int h) {
    making.opened(path, file, w, h);
  });
  auto source = [&making](uint64_t end_ns) { return std::optional<platform::Making>(making.making_at(end_ns)); };
  session.making_source(source);
  if (autosave) autosave->making_source(source);
  // Ctrl+F8 replays (in the page's worker) the file a save would write now.
  captures.timelapse_source([&session, &making](platform::Machine& mm, std::vector<uint8_t>& png) {
    return platform::file_a_save_would_write(session, making, mm, png);
  });
  if (resumes) captures.note_open();
  platform::WebBackend backend(web);
  m->backend = &backend;

  int status = 0;
  try {
    status = app::quorlith_main();
  } catch (const platform::WindowClosed&) {
    status = 0;
  }
  // The page's program ends only by the quit prompt's Y (or a failed start, which kept nothing).
  if (autosave) autosave->finish(platform::Ending::quit, session.history().changes(), session.snapshot_to_save(*m));
  g_autosave = nullptr;
  g_session = nullptr;
  captures.finish(*m);
  m->backend = nullptr;
  m->host = nullptr;
  platform::web_program_ended(status);
  return status;
}
