// The launcher: reads the command line, builds and configures the emulated PC, picks the window
// or the headless backend, runs the program, and writes the requested outputs of the run.
//
// Sections: options, parsing, the machine's settings, the run and its outputs.
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/quorlith.h"
#include "platform/host/audio_out.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/png.h"
#include "platform/host/script.h"
#include "platform/host/state_file.h"
#include "platform/machine/machine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/session/session.h"

namespace {

// ---- options ----------------------------------------------------------------------------------

struct Options {
  bool headless = false;
  std::string script;
  std::optional<int64_t> seed;
  std::string screenshot, state, audio_log, audio_out;
  double speed = 1.0;  // 0: as fast as possible
  int scale = 0;
  bool fullscreen = false;
  std::string fonts;
  std::string save_dir, open;
  bool no_mouse = false;
  std::optional<int> mouse_buttons;
  bool no_display = false;
  bool help = false, version = false;
};

constexpr const char* k_usage =
    "usage: quorlith [options]\n"
    "  --headless             run with no window and no real time (needs --script)\n"
    "  --script FILE          replay the timed events of FILE\n"
    "  --seed N               the time of day at power-on, in seconds\n"
    "  --screenshot OUT.png   at the end: the last graphics screen as an indexed PNG\n"
    "  --state OUT.json       at the end: the program's state\n"
    "  --audio-log OUT.txt    every change of the speaker (ms, Hz)\n"
    "  --audio-out OUT.wav    the speaker's sound\n"
    "  --speed X|max          run the PC X (up to 100) times faster, or as fast as possible\n"
    "                         (max keeps a processor core busy even while the program idles)\n"
    "  --scale N              window scale (default: 2 when the display allows; lowered\n"
    "                         to the largest that fits the display)\n"
    "  --fullscreen           start fullscreen\n"
    "  --fonts DIR            the bundled font directory\n"
    "  --save-dir DIR         where Ctrl+S saves drawings (default: Pictures/Quorlith)\n"
    "  --open FILE            open a saved drawing (resumes its session), or draw any other\n"
    "                         PNG into the drawing area\n"
    "  --no-mouse             pretend no mouse driver is installed\n"
    "  --mouse-buttons N      pretend the mouse has N buttons\n"
    "  --no-display           pretend no VGA display can be opened\n"
    "  --help                 show this help\n"
    "  --version              show the version\n"
    "Exit status: 0, or 1 when the program's start-up fails, 2 for a bad command line or\n"
    "script, 4 when a save or an open was refused.\n";

// ---- parsing ----------------------------------------------------------------------------------

struct UsageError {
  std::string message;
};

template <typename T>
T parse_number(std::string_view option, std::string_view text, T least, T most) {
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty() || value < least || value > most) {
    throw UsageError{"bad value \"" + std::string(text) + "\" for " + std::string(option)};
  }
  return value;
}

// Beyond this the emulated PC's operations cost next to nothing, so its busy waits on the clock
// would spin for minutes of host time: "max" is the way to run without pacing.
constexpr double k_max_speed = 100.0;

double parse_speed(std::string_view text) {
  if (text == "max") return 0.0;
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty() || !(value > 0.0) ||
      value > k_max_speed) {
    throw UsageError{"bad value \"" + std::string(text) + "\" for --speed"};
  }
  return value;
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> inline_value;
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inline_value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    auto value = [&]() -> std::string_view {
      if (inline_value) return *inline_value;
      if (i + 1 >= argc) throw UsageError{"missing value for " + std::string(arg)};
      return argv[++i];
    };
    auto flag = [&](bool& target) {
      if (inline_value) throw UsageError{std::string(arg) + " takes no value"};
      target = true;
    };
    if (arg == "--headless") flag(o.headless);
    else if (arg == "--fullscreen") flag(o.fullscreen);
    else if (arg == "--no-mouse") flag(o.no_mouse);
    else if (arg == "--no-display") flag(o.no_display);
    else if (arg == "--help" || arg == "-h") flag(o.help);
    else if (arg == "--version") flag(o.version);
    else if (arg == "--script") o.script = value();
    else if (arg == "--screenshot") o.screenshot = value();
    else if (arg == "--state") o.state = value();
    else if (arg == "--audio-log") o.audio_log = value();
    else if (arg == "--audio-out") o.audio_out = value();
    else if (arg == "--fonts") o.fonts = value();
    else if (arg == "--save-dir") o.save_dir = value();
    else if (arg == "--open") o.open = value();
    else if (arg == "--seed") o.seed = parse_number<int64_t>(arg, value(), 0, INT64_C(1) << 40);
    else if (arg == "--speed") o.speed = parse_speed(value());
    else if (arg == "--scale") o.scale = parse_number<int>(arg, value(), 1, 16);
    else if (arg == "--mouse-buttons") o.mouse_buttons = parse_number<int>(arg, value(), 0, 255);
    else throw UsageError{"unknown option \"" + std::string(argv[i]) + "\""};
  }
  if (o.headless && o.script.empty() && !o.help && !o.version) throw UsageError{"--headless needs --script FILE"};
  return o;
}

// ---- the machine's settings -------------------------------------------------------------------

// The directory the running executable is in, if it can be found.
std::filesystem::path executable_dir(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

// --fonts DIR, else the fonts built beside the executable (the build tree), else the installed
// ones: under the executable's prefix (an installed tree may have been moved), else the configured one.
std::string font_directory(const Options& o, const char* argv0) {
  if (!o.fonts.empty()) return o.fonts;
  std::error_code ec;
  const std::filesystem::path dir = executable_dir(argv0);
  if (!dir.empty()) {
    for (const std::filesystem::path& candidate :
         {dir / "fonts", dir.parent_path() / "share" / "quorlith" / "fonts"}) {
      if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
    }
  }
  return QUORLITH_INSTALLED_FONT_DIR;
}

void configure(platform::Machine& m, const Options& o, const char* argv0) {
  m.clock.time_of_day_base = o.seed ? *o.seed : static_cast<int64_t>(std::time(nullptr));
  m.mouse.installed = !o.no_mouse;
  if (o.mouse_buttons) m.mouse.buttons = static_cast<uint16_t>(*o.mouse_buttons);
  m.font_directory = font_directory(o, argv0);
  // "max" has no cost divisor: the costs stay as they are and the window backend stops pacing.
  if (o.speed > 0.0) m.clock.cost_scale = o.speed;
}

// ---- the run and its outputs ------------------------------------------------------------------

// --no-display in a window: the window backend as it is, except that no display ever opens.
class NoDisplay : public platform::Backend {
 public:
  explicit NoDisplay(std::unique_ptr<platform::Backend> inner) : inner_(std::move(inner)) {}
  bool open_display(platform::Machine&) override { return false; }
  void close_display(platform::Machine& m) override { inner_->close_display(m); }
  void sync(platform::Machine& m) override { inner_->sync(m); }
  void wait_for_input(platform::Machine& m) override { inner_->wait_for_input(m); }
  void speaker_changed(platform::Machine& m, double hz) override { inner_->speaker_changed(m, hz); }
  void show_message(platform::Machine& m, const std::string& text) override { inner_->show_message(m, text); }

 private:
  std::unique_ptr<platform::Backend> inner_;
};

// A save or an open was refused during the run (each reported when it happened).
constexpr int k_session_refused = 4;

bool report_if_failed(bool ok, const char* what, const std::string& path) {
  if (!ok) std::fprintf(stderr, "quorlith: cannot write the %s %s\n", what, path.c_str());
  return ok;
}

void write_outputs(const platform::Machine& m, const Options& o) {
  if (!o.screenshot.empty()) report_if_failed(platform::write_screenshot_png(o.screenshot, m.graphics), "screenshot", o.screenshot);
  if (!o.state.empty()) report_if_failed(platform::write_state_file(o.state, m), "state file", o.state);
  if (!o.audio_log.empty()) report_if_failed(platform::write_audio_log(o.audio_log, m.speaker.changes), "audio log", o.audio_log);
  if (!o.audio_out.empty()) {
    report_if_failed(platform::write_wav(o.audio_out, m.speaker.changes, m.clock.now_ns), "sound file", o.audio_out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = parse_options(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "quorlith: %s\n%s", e.message.c_str(), k_usage);
    return 2;
  }
  if (o.help) {
    std::fputs(k_usage, stdout);
    return 0;
  }
  if (o.version) {
    std::puts("quorlith " QUORLITH_VERSION);
    return 0;
  }

  // The script is read whole before anything runs, so a bad one changes nothing.
  std::unique_ptr<platform::ScriptPlayer> script;
  if (!o.script.empty()) {
    platform::ScriptError error;
    script = platform::ScriptPlayer::load(o.script, error);
    if (!script) {
      if (error.line > 0) {
        std::fprintf(stderr, "quorlith: %s:%d: %s\n", o.script.c_str(), error.line, error.message.c_str());
      } else {
        std::fprintf(stderr, "quorlith: %s: %s\n", o.script.c_str(), error.message.c_str());
      }
      return 2;
    }
  }

  auto m = std::make_unique<platform::Machine>();  // large: the framebuffer lives in it
  platform::MachineBinding binding(*m);
  configure(*m, o, argv[0]);
  platform::Session session(o.save_dir.empty() ? platform::default_save_dir() : o.save_dir);
  m->host = &session;
  // A file that cannot be opened is reported now; the run goes on without it.
  if (!o.open.empty()) session.open_at_start(o.open);

  std::unique_ptr<platform::Backend> backend;
  if (o.headless) {
    backend = platform::make_headless_backend(*script, !o.no_display);
  } else {
    platform::DesktopOptions desktop;
    desktop.scale = o.scale;
    desktop.fullscreen = o.fullscreen;
    desktop.speed = o.speed;
    desktop.script = script.get();
    backend = platform::make_desktop_backend(desktop);
    if (o.no_display) backend = std::make_unique<NoDisplay>(std::move(backend));
  }
  m->backend = backend.get();

  int status = 0;
  try {
    status = app::quorlith_main();
  } catch (const platform::PowerOff&) {
    status = 0;
  } catch (const platform::WindowClosed&) {
    status = 0;  // the program normally catches this itself
  }
  m->backend = nullptr;
  m->host = nullptr;
  write_outputs(*m, o);
  if (status == 0 && session.failures() > 0) status = k_session_refused;
  return status;
}
