// The launcher: reads the command line, builds and configures the emulated PC, picks the window
// or the headless backend, runs the program, and writes the requested outputs of the run.
//
// Sections: options, parsing, the machine's settings, the run and its outputs.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/quorlith.h"
#include "platform/capture/captures.h"
#include "platform/capture/timelapse.h"
#include "platform/graphics/fon_reader.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/audio_out.h"
#include "platform/host/message_text.h"
#include "platform/host/png.h"
#include "platform/host/script.h"
#include "platform/host/state_file.h"
#include "platform/machine/machine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/session/autosave.h"
#include "platform/session/making.h"
#include "platform/session/replay.h"
#include "platform/session/session.h"
#include "platform/session/session_file.h"
#include "platform/sdl/ending_signals.h"
#include "replay_launch.h"

namespace {

// ---- options ----------------------------------------------------------------------------------

struct Options {
  bool headless = false;
  std::string script;
  std::optional<int64_t> seed;
  std::string screenshot, state, audio_log, audio_out;
  double speed = 1.0;  // 0: as fast as possible
  int scale = 0;
  platform::sdl::Scaling scaling = platform::sdl::Scaling::automatic;
  bool fullscreen = false;
  std::string fonts;
  std::string save_dir, open;
  std::string capture_dir = ".", video;
  std::string output_dir = ".";  // where a script's screenshot and state lines write
  std::string messages;
  bool no_mouse = false;
  std::optional<int> mouse_buttons;
  bool no_display = false;
  std::string autosave_dir;
  bool no_autosave = false, fresh = false, resume = false;
  bool no_grab = false;
  std::string timelapse_from, timelapse_to;  // --timelapse FILE OUT.gif
  std::optional<uint64_t> timelapse_length_ns;
  bool no_making = false;
  std::string replay, replay_at;
  bool help = false, version = false;
};

constexpr const char* k_usage =
    "usage: quorlith [options] [FILE.png]\n"
    "  FILE.png               open FILE.png, as --open does (-- before it when its name\n"
    "                         starts with -)\n"
    "  --headless             run with no window and no real time (needs --script)\n"
    "  --script FILE          replay the timed events of FILE\n"
    "  --seed N               the time of day at power-on, in seconds\n"
    "  --screenshot OUT.png   at the end: the last graphics screen as an indexed PNG\n"
    "  --state OUT.json       at the end: the program's state\n"
    "  --output-dir DIR       where the script's own screenshot and state lines write (only new\n"
    "                         files, by plain name; default: the current directory)\n"
    "  --audio-log OUT.txt    every change of the speaker (ms, Hz)\n"
    "  --audio-out OUT.wav    the speaker's sound\n"
    "  --video OUT.gif        the screen as an animated GIF, from power-on to the end\n"
    "  --messages OUT.txt     every message the window would show (saved, refused ...), one a line\n"
    "  --speed X|max          run the PC X (0.01 to 100) times faster, or as fast as possible\n"
    "                         (max keeps a processor core busy even while the program idles)\n"
    "  --scale N              window scale, 1 to 16 (default: 2 when the display allows;\n"
    "                         lowered to the largest that fits the display)\n"
    "  --scaling integer|sharp\n"
    "                         how the picture fills the window: whole multiples only, or\n"
    "                         square pixels at any size with crisp edges (default: sharp\n"
    "                         when whole multiples would leave over a quarter of it empty)\n"
    "  --fullscreen           start fullscreen\n"
    "  --fonts DIR            the bundled font directory\n"
    "  --save-dir DIR         where Ctrl+S saves drawings (default: Pictures/Quorlith)\n"
    "  --capture-dir DIR      where the captures go: Ctrl+F5, Ctrl+F6, Ctrl+Alt+F5 (or\n"
    "                         Ctrl+Shift+F5), Ctrl+F7 and Ctrl+F8 (default: the current\n"
    "                         directory)\n"
    "  --open FILE            open a saved drawing (resumes its session), or draw any other\n"
    "                         PNG into the drawing area\n"
    "  --no-mouse             pretend no mouse driver is installed\n"
    "  --mouse-buttons N      pretend the mouse has N buttons\n"
    "  --no-display           pretend no VGA display can be opened\n"
    "  --autosave-dir DIR     where the drawing is kept as it changes (default for the\n"
    "                         window: $XDG_STATE_HOME/quorlith, else ~/.local/state/quorlith;\n"
    "                         a scripted run keeps it only when this is given)\n"
    "  --no-autosave          keep nothing, resume nothing\n"
    "  --no-making            saves (and the autosave) keep no making of the drawing\n"
    "  --replay FILE.png      play the making a saved drawing holds (in the window; with\n"
    "                         --headless, to its end or --replay-at, for --screenshot, --state)\n"
    "  --replay-at T[,T...]   with --replay --headless: go to each time in turn (seconds, or\n"
    "                         end); the outputs show the last\n"
    "  --new                  start fresh (a start resumes the last run's drawing unless\n"
    "                         that run ended by the quit prompt's Y)\n"
    "  --resume               resume the last run's drawing, however that run ended\n"
    "  --no-grab              leave the desktop's keys (Alt+F4, Alt+Tab ...) to the desktop\n"
    "                         (without it the window takes the keyboard while it has the\n"
    "                         focus; Ctrl+Alt, pressed and let go alone, gives it back and\n"
    "                         takes it again)\n"
    "  --timelapse FILE OUT.gif  the making of FILE (a saved drawing, an input record or\n"
    "                         any script) as an animated GIF, written as a new file, then end\n"
    "  --length N[s|m]        the time-lapse's length (default 20s, 3s to 10m)\n"
    "  --                     end of the options: what follows is the file to open\n"
    "  --help                 show this help\n"
    "  --version              show the version\n"
    "Exit status: 0, or 1 when the program's start-up fails, 2 for a bad command line or\n"
    "script, 3 when an output file could not be written (a capture too; the others still\n"
    "were), 4 when a save or an open was refused, 5 when a script's wait idle waited in\n"
    "vain.\n";

// ---- parsing ----------------------------------------------------------------------------------

struct UsageError {
  std::string message;
};

template <typename T>
T parse_number(std::string_view option, std::string_view text, T least, T most) {
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty() || value < least || value > most) {
    throw UsageError{"bad value " + platform::quoted(text) + " for " + std::string(option)};
  }
  return value;
}

// Beyond this the emulated PC's operations cost next to nothing, so its busy waits on the clock
// would spin for minutes of host time: "max" is the way to run without pacing. Below the least,
// every operation costs so much that a wait of one tick is a single step and the program cannot
// be used; far below it the costs leave the clock's range.
constexpr double k_max_speed = 100.0;
constexpr double k_min_speed = 0.01;

double parse_speed(std::string_view text) {
  if (text == "max") return 0.0;
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty() || !(value >= k_min_speed) ||
      value > k_max_speed) {
    throw UsageError{"bad value " + platform::quoted(text) + " for --speed (0.01 to 100, or max)"};
  }
  return value;
}

platform::sdl::Scaling parse_scaling(std::string_view text) {
  if (text == "integer") return platform::sdl::Scaling::integer;
  if (text == "sharp") return platform::sdl::Scaling::sharp;
  throw UsageError{"bad value " + platform::quoted(text) + " for --scaling (integer or sharp)"};
}

// The file to open, given as --open FILE (option: "--open") or as the one operand (the
// desktop's %f; option empty).
void take_file(Options& o, std::string_view file, const std::string& option) {
  if (file.empty()) throw UsageError{option.empty() ? "an empty file name to open" : "empty value for " + option};
  if (!o.open.empty()) {
    throw UsageError{(option.empty() ? "a second file to open, " + platform::quoted(file) : option + " given twice") +
                     " (a run takes one)"};
  }
  o.open = file;
}

// "20s", "20", "1.5m": seconds unless minutes are said.
uint64_t parse_length(std::string_view text) {
  double scale = 1e9;
  std::string_view number = text;
  if (number.ends_with("m")) {
    scale = 60e9;
    number.remove_suffix(1);
  } else if (number.ends_with("s")) {
    number.remove_suffix(1);
  }
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  const double ns = value * scale;
  if (ec != std::errc() || ptr != number.data() + number.size() || number.empty() ||
      !(ns >= static_cast<double>(platform::k_shortest_timelapse_ns)) ||
      ns > static_cast<double>(platform::k_longest_timelapse_ns)) {
    throw UsageError{"bad value " + platform::quoted(text) + " for --length (3s to 10m)"};
  }
  return static_cast<uint64_t>(ns);
}

Options parse_options(int argc, char** argv) {
  Options o;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      take_file(o, arg, "");
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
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
    // A path option names something: an empty one (an unset variable in a shell script) is a
    // mistake, never the default. One file to open or play is all a run takes.
    auto path = [&](std::string& target, bool once) {
      const std::string_view v = value();
      if (v.empty()) throw UsageError{"empty value for " + std::string(arg)};
      if (once && !target.empty()) throw UsageError{std::string(arg) + " given twice (a run takes one)"};
      target = v;
    };
    auto flag = [&](bool& target) {
      if (inline_value) throw UsageError{std::string(arg) + " takes no value"};
      target = true;
    };
    if (arg == "--headless") flag(o.headless);
    else if (arg == "--fullscreen") flag(o.fullscreen);
    else if (arg == "--no-mouse") flag(o.no_mouse);
    else if (arg == "--no-display") flag(o.no_display);
    else if (arg == "--no-autosave") flag(o.no_autosave);
    else if (arg == "--new") flag(o.fresh);
    else if (arg == "--resume") flag(o.resume);
    else if (arg == "--no-grab") flag(o.no_grab);
    else if (arg == "--no-making") flag(o.no_making);
    else if (arg == "--replay") path(o.replay, true);
    else if (arg == "--replay-at") path(o.replay_at, true);
    else if (arg == "--autosave-dir") o.autosave_dir = value();
    else if (arg == "--help" || arg == "-h") flag(o.help);
    else if (arg == "--version") flag(o.version);
    else if (arg == "--script") path(o.script, true);
    else if (arg == "--screenshot") path(o.screenshot, false);
    else if (arg == "--state") path(o.state, false);
    else if (arg == "--audio-log") path(o.audio_log, false);
    else if (arg == "--audio-out") path(o.audio_out, false);
    else if (arg == "--fonts") path(o.fonts, false);
    else if (arg == "--save-dir") path(o.save_dir, false);
    else if (arg == "--open") take_file(o, value(), "--open");
    else if (arg == "--capture-dir") path(o.capture_dir, false);
    else if (arg == "--output-dir") path(o.output_dir, false);
    else if (arg == "--video") path(o.video, false);
    else if (arg == "--messages") path(o.messages, false);
    else if (arg == "--timelapse") {
      path(o.timelapse_from, true);
      if (i + 1 >= argc || argv[i + 1][0] == '\0') throw UsageError{"--timelapse needs FILE and OUT.gif"};
      o.timelapse_to = argv[++i];
    }
    else if (arg == "--length") o.timelapse_length_ns = parse_length(value());
    else if (arg == "--seed") o.seed = parse_number<int64_t>(arg, value(), 0, platform::k_largest_seed);
    else if (arg == "--speed") o.speed = parse_speed(value());
    else if (arg == "--scale") o.scale = parse_number<int>(arg, value(), 1, 16);
    else if (arg == "--scaling") o.scaling = parse_scaling(value());
    else if (arg == "--mouse-buttons") o.mouse_buttons = parse_number<int>(arg, value(), 0, 255);
    else throw UsageError{"unknown option " + platform::quoted(argv[i])};
  }
  if (!o.replay.empty() && !o.script.empty()) throw UsageError{"--replay and --script exclude each other"};
  if (!o.replay.empty() && (!o.open.empty() || o.resume)) throw UsageError{"--replay takes no --open or --resume"};
  // Outputs a run of this kind never writes are refused, so that none is missed in silence.
  const bool run_outputs = !o.video.empty() || !o.audio_log.empty() || !o.audio_out.empty() || !o.messages.empty();
  if (!o.replay.empty() && run_outputs) {
    throw UsageError{"--replay writes only --screenshot and --state (no --video, --audio-log, --audio-out, --messages)"};
  }
  if (!o.timelapse_from.empty() && (run_outputs || !o.screenshot.empty() || !o.state.empty())) {
    throw UsageError{"--timelapse writes only its GIF (no --screenshot, --state, --video, --audio-log, --audio-out, --messages)"};
  }
  if (!o.replay_at.empty() && (o.replay.empty() || !o.headless)) throw UsageError{"--replay-at needs --replay and --headless"};
  if (o.headless && o.script.empty() && o.replay.empty() && !o.help && !o.version) {
    throw UsageError{"--headless needs --script FILE"};
  }
  if (o.fresh && o.resume) throw UsageError{"--new and --resume exclude each other"};
  if (o.no_autosave && !o.autosave_dir.empty()) throw UsageError{"--no-autosave and --autosave-dir exclude each other"};
  if (!o.open.empty() && o.resume) throw UsageError{"--open and --resume exclude each other"};
  if (o.timelapse_length_ns && o.timelapse_from.empty()) throw UsageError{"--length goes with --timelapse"};
  if (!o.timelapse_from.empty() && (o.headless || !o.script.empty())) {
    throw UsageError{"--timelapse runs by itself (no --headless, no --script)"};
  }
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

bool is_font_file_name(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".fon";
}

// Whether the file reads as at least one font.
bool is_usable_font_file(const std::filesystem::path& p) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec || size > platform::k_max_font_file_size) return false;
  std::ifstream in(p, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  std::vector<platform::FontFace> faces;
  return platform::read_font_file(bytes, p.string(), faces) && !faces.empty();
}

// --fonts DIR that cannot serve is said at once; the program then falls back as it always does.
void check_font_directory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(dir, ec);
  std::string reason;
  if (!std::filesystem::exists(st)) {
    reason = ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message();
  } else if (!std::filesystem::is_directory(st)) {
    reason = std::make_error_code(std::errc::not_a_directory).message();
  } else {
    bool usable = false;
    for (std::filesystem::directory_iterator it(dir, ec), end; !usable && !ec && it != end; it.increment(ec)) {
      std::error_code ec2;
      usable = it->is_regular_file(ec2) && is_font_file_name(it->path()) && is_usable_font_file(it->path());
    }
    if (ec) reason = ec.message();
    else if (!usable) reason = "no usable *.FON file there";
  }
  if (!reason.empty()) {
    std::fprintf(stderr, "quorlith: font directory %s: %s\n", platform::escaped(dir).c_str(), reason.c_str());
  }
}

void configure(platform::Machine& m, const Options& o, const char* argv0) {
  m.clock.time_of_day_base = o.seed ? *o.seed : static_cast<int64_t>(std::time(nullptr));
  m.mouse.installed = !o.no_mouse;
  if (o.mouse_buttons) m.mouse.buttons = static_cast<uint16_t>(*o.mouse_buttons);
  if (!o.fonts.empty()) check_font_directory(o.fonts);
  m.font_directory = font_directory(o, argv0);
  // "max" has no cost divisor: the costs stay as they are and the window backend stops pacing.
  if (o.speed > 0.0) m.clock.cost_scale = o.speed;
}

// What a replay of the input record needs besides the script: the settings that change how the
// program runs.
std::vector<std::string> replay_notes(const Options& o) {
  std::vector<std::string> notes;
  if (o.speed > 0.0 && o.speed != 1.0) notes.push_back("Recorded with --speed " + std::to_string(o.speed) + ": replay with it.");
  if (o.no_mouse) notes.push_back("Recorded with --no-mouse: replay with it.");
  if (o.mouse_buttons) notes.push_back("Recorded with --mouse-buttons " + std::to_string(*o.mouse_buttons) + ": replay with it.");
  // Escaped, so that no name can end the comment line and slip a command into the record.
  if (!o.open.empty()) notes.push_back("Recorded with --open " + platform::escaped(o.open) + ": replay with it.");
  if (!o.fonts.empty()) notes.push_back("Recorded with --fonts " + platform::escaped(o.fonts) + ": replay with it.");
  return notes;
}

// The same settings as options, for the replay that makes a time-lapse (Ctrl+F8).
std::vector<std::string> replay_args(const Options& o) {
  std::vector<std::string> args;
  if (o.speed > 0.0 && o.speed != 1.0) args.insert(args.end(), {"--speed", std::to_string(o.speed)});
  if (o.no_mouse) args.push_back("--no-mouse");
  if (o.mouse_buttons) args.insert(args.end(), {"--mouse-buttons", std::to_string(*o.mouse_buttons)});
  if (!o.fonts.empty()) args.insert(args.end(), {"--fonts", o.fonts});
  return args;
}

// ---- the run and its outputs ------------------------------------------------------------------

// --no-display: the backend as it is, except that no display ever opens (said on stderr, as the
// window says its reason; the program's own message goes to standard output).
class NoDisplay : public platform::Backend {
 public:
  explicit NoDisplay(std::unique_ptr<platform::Backend> inner) : inner_(std::move(inner)) {}
  bool open_display(platform::Machine&) override {
    std::fputs("quorlith: no display: --no-display was given\n", stderr);
    return false;
  }
  void close_display(platform::Machine& m) override { inner_->close_display(m); }
  void sync(platform::Machine& m) override { inner_->sync(m); }
  void wait_for_input(platform::Machine& m) override { inner_->wait_for_input(m); }
  void speaker_changed(platform::Machine& m, double hz) override { inner_->speaker_changed(m, hz); }
  void show_message(platform::Machine& m, const std::string& text) override { inner_->show_message(m, text); }
  void show_host_keys(platform::Machine& m) override { inner_->show_host_keys(m); }

 private:
  std::unique_ptr<platform::Backend> inner_;
};

// Every message of the host's services also goes, one a line, into a file (--messages), as it
// comes, so that a scripted run shows what a user would have read.
class MessageLog : public platform::Backend {
 public:
  MessageLog(std::unique_ptr<platform::Backend> inner, const std::string& path)
      : inner_(std::move(inner)), file_(std::fopen(path.c_str(), "w")) {}
  ~MessageLog() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;
  bool opened() const { return file_ != nullptr; }
  bool open_display(platform::Machine& m) override { return inner_->open_display(m); }
  void close_display(platform::Machine& m) override { inner_->close_display(m); }
  void sync(platform::Machine& m) override { inner_->sync(m); }
  void wait_for_input(platform::Machine& m) override { inner_->wait_for_input(m); }
  void speaker_changed(platform::Machine& m, double hz) override { inner_->speaker_changed(m, hz); }
  void show_message(platform::Machine& m, const std::string& text) override {
    if (file_ != nullptr) {
      std::fprintf(file_, "%s\n", text.c_str());
      std::fflush(file_);
    }
    inner_->show_message(m, text);
  }
  void show_host_keys(platform::Machine& m) override { inner_->show_host_keys(m); }

 private:
  std::unique_ptr<platform::Backend> inner_;
  std::FILE* file_;
};

// A signal ends a scripted run the way the end of its script does (the window's backend hears
// the usual ones through SDL, as a closed window).
extern "C" void on_stop_signal(int signal) { platform::stop_signal = signal; }

// The autosave of the window (or of a headless run given --autosave-dir), and what the start
// resumes: the last run's drawing unless it ended by the quit prompt's Y (--new and --open start
// fresh, --resume takes it whatever).
// Whether the program ended by the quit prompt's Y (its own flag says so, whichever backend ran
// it and however a close reached it: the window, a signal, a script's close).
bool answered_yes_to_quit(const platform::Machine& m) {
  if (!m.program_state) return false;
  for (const platform::StateField& f : m.program_state()) {
    if (f.name == "esc_flag") return f.value.number != 0;
  }
  return false;
}

// `resumes`: a kept session was queued.
std::unique_ptr<platform::Autosave> start_autosave(const Options& o, platform::Session& session, bool& resumes) {
  // A scripted run (headless or in the window) replays what its script says: nothing resumed
  // into it, nothing of it kept, unless --autosave-dir asks.
  if (o.no_autosave || (!o.script.empty() && o.autosave_dir.empty())) return nullptr;
  auto autosave = std::make_unique<platform::Autosave>(
      o.autosave_dir.empty() ? platform::default_autosave_dir() : o.autosave_dir, true);
  platform::StartChoice choice = platform::StartChoice::usual;
  if (o.fresh || !o.open.empty()) choice = platform::StartChoice::fresh;
  if (o.resume) choice = platform::StartChoice::resume;
  if (std::optional<platform::KeptSession> kept = autosave->prepare(choice)) {
    std::printf("quorlith: resuming %s\n", platform::escaped(kept->path).c_str());
    std::fflush(stdout);
    session.resume_at_start(std::move(kept->file), kept->path, std::move(kept->message));
    resumes = true;
  } else if (o.resume && autosave->active()) {
    std::fprintf(stderr, "quorlith: no autosaved drawing to resume in %s\n", platform::escaped(autosave->dir()).c_str());
  }
  platform::Autosave* keeper = autosave.get();
  session.after_each_look([keeper, &session](platform::Machine& m) {
    keeper->observe(m, session.history().changes(), [&session, &m] { return session.snapshot_to_save(m); });
  });
  return autosave;
}

// A save or an open was refused during the run (each reported when it happened).
constexpr int k_session_refused = 4;
// An output file of the run could not be written (each reported, the others still written).
constexpr int k_output_failed = 3;
// A script's wait idle waited in vain: the rest of the script was skipped (reported at the time).
constexpr int k_script_timed_out = 5;

// Writes the run's outputs, each whether or not another failed; false when one was not written.
bool write_outputs(const platform::Machine& m, const Options& o, platform::AudioRecorder* audio) {
  bool all_written = true;
  auto check = [&](const platform::WriteResult& r, const char* what, const std::string& path) {
    if (r) return;
    platform::report_write_failure(what, path, r);
    all_written = false;
  };
  if (!o.screenshot.empty()) check(platform::write_screenshot_png(o.screenshot, m.graphics), "screenshot", o.screenshot);
  if (!o.state.empty()) check(platform::write_state_file(o.state, m), "state file", o.state);
  if (audio != nullptr) {
    platform::WriteResult log, wav;
    audio->finish(m.clock.now_ns, log, wav);
    check(log, "audio log", o.audio_log);
    check(wav, "sound file", o.audio_out);
  }
  return all_written;
}

// Whether the file begins as a PNG does (a saved drawing), else it is taken for a script.
bool is_png_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  return in.gcount() == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// A saved file, its session and its making; false with the reason when it has no making.
bool making_of(const std::string& path, platform::OpenedFile& file, std::string& reason) {
  std::vector<uint8_t> bytes;
  return platform::read_file(path, bytes, reason) && platform::making_of_png(bytes, file, reason);
}

// The exit status of a time-lapse, its failure said on stderr.
int timelapse_status(platform::TimelapseOutcome outcome, const std::string& from, const std::string& to,
                     const std::string& reason) {
  if (outcome == platform::TimelapseOutcome::making_refused) {
    std::fprintf(stderr, "quorlith: no time-lapse of %s: %s\n", from.c_str(), reason.c_str());
    return k_session_refused;
  }
  if (outcome == platform::TimelapseOutcome::not_written) {
    std::fprintf(stderr, "quorlith: cannot write the time-lapse %s: %s\n", to.c_str(), reason.c_str());
    return k_output_failed;
  }
  return 0;
}

// --timelapse FILE OUT.gif: the making replayed headless into a new GIF, with a line of progress
// on a terminal.
int run_timelapse(Options& o, const char* argv0) {
  const std::string from = platform::escaped(o.timelapse_from), to = platform::escaped(o.timelapse_to);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(o.timelapse_to, ec))) {
    std::fprintf(stderr, "quorlith: %s already exists (a time-lapse never replaces a file)\n", to.c_str());
    return k_output_failed;
  }
  const bool terminal = ::isatty(STDERR_FILENO) != 0;
  int shown = -1;
  std::function<void(double)> progress;
  if (terminal) {
    progress = [&shown, &from](double share) {
      const int percent = static_cast<int>(std::min(share, 1.0) * 100.0);
      if (percent == shown) return;
      shown = percent;
      std::fprintf(stderr, "\rquorlith: time-lapse of %s: %d%%", from.c_str(), percent);
      std::fflush(stderr);
    };
  }
  platform::TimelapseLength length;
  if (o.timelapse_length_ns) length.total_ns = *o.timelapse_length_ns;
  std::string reason;
  platform::TimelapseOutcome outcome{};
  if (is_png_file(o.timelapse_from)) {
    // A saved drawing: its making, played by the replay of makings.
    platform::OpenedFile file;
    if (!making_of(o.timelapse_from, file, reason)) {
      std::fprintf(stderr, "quorlith: no time-lapse of %s: %s\n", from.c_str(), reason.c_str());
      return 2;
    }
    outcome = platform::render_making_timelapse(std::move(*file.making), {app::quorlith_main, font_directory(o, argv0)},
                                                length, progress, *file.session, o.timelapse_to, reason);
    if (terminal) std::fputc('\n', stderr);
    return timelapse_status(outcome, from, to, reason);
  }
  platform::ScriptError error;
  std::unique_ptr<platform::ScriptPlayer> script = platform::ScriptPlayer::load(o.timelapse_from, error, o.output_dir);
  if (!script) {
    if (error.line > 0) std::fprintf(stderr, "quorlith: %s:%d: %s\n", from.c_str(), error.line, error.message.c_str());
    else std::fprintf(stderr, "quorlith: %s: %s\n", from.c_str(), error.message.c_str());
    return 2;
  }
  if (!o.seed && script->seed()) o.seed = script->seed();
  platform::TimelapseRun run;
  run.script = script.get();
  run.undoes = platform::script_undoes(o.timelapse_from);
  run.configure = [&o, argv0](platform::Machine& m) { configure(m, o, argv0); };
  run.program = [] { return app::quorlith_main(); };
  run.length = length;
  run.progress = progress;
  outcome = platform::render_timelapse(run, o.timelapse_to, reason);
  if (terminal) std::fputc('\n', stderr);
  return timelapse_status(outcome, from, to, reason);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = parse_options(argc, argv);
  } catch (const UsageError& e) {
    // The mistake stays in sight: the whole list is --help's.
    std::fprintf(stderr, "quorlith: %s\nTry 'quorlith --help' for more information.\n", e.message.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(k_usage, stdout);
    return 0;
  }
  if (o.version) {
    std::fputs("quorlith " QUORLITH_VERSION "\n"
               "Copyright (C) 2026 The Quorlith developers\n"
               "License MIT: <https://opensource.org/licenses/MIT>\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               stdout);
    return 0;
  }
  if (!o.timelapse_from.empty()) return run_timelapse(o, argv[0]);

  if (!o.replay.empty()) {
    ReplayLaunch launch;
    launch.file = o.replay;
    launch.headless = o.headless;
    if (!o.replay_at.empty() && !parse_replay_moments(o.replay_at, launch.moments_ns, UINT64_MAX)) {
      std::fprintf(stderr, "quorlith: bad value %s for --replay-at\n", platform::quoted(o.replay_at).c_str());
      return 2;
    }
    if (!o.fonts.empty()) check_font_directory(o.fonts);
    launch.font_directory = font_directory(o, argv[0]);
    launch.screenshot = o.screenshot;
    launch.state = o.state;
    launch.scale = o.scale;
    launch.scaling = o.scaling;
    launch.fullscreen = o.fullscreen;
    launch.no_display = o.no_display;
    return run_replay(launch);
  }

  // The script is read whole before anything runs, so a bad one changes nothing.
  std::unique_ptr<platform::ScriptPlayer> script;
  if (!o.script.empty()) {
    platform::ScriptError error;
    script = platform::ScriptPlayer::load(o.script, error, o.output_dir);
    if (!script) {
      const std::string path = platform::escaped(o.script);
      if (error.line > 0) {
        std::fprintf(stderr, "quorlith: %s:%d: %s\n", path.c_str(), error.line, error.message.c_str());
      } else {
        std::fprintf(stderr, "quorlith: %s: %s\n", path.c_str(), error.message.c_str());
      }
      return 2;
    }
  }

#ifdef SIGXFSZ
  // Past a file size limit a write should fail (and the output be dropped whole), not kill the run.
  std::signal(SIGXFSZ, SIG_IGN);
#endif

  auto m = std::make_unique<platform::Machine>();  // large: the framebuffer lives in it
  platform::MachineBinding binding(*m);
  // A script's own seed stands unless the command line names one.
  if (!o.seed && script && script->seed()) o.seed = script->seed();
  configure(*m, o, argv[0]);
  platform::Session session(o.save_dir.empty() ? platform::default_save_dir() : o.save_dir);
  // The window ends its run on SIGTERM, SIGHUP and SIGINT as on a close, so the drawing is kept;
  // this comes before any other thread starts (the autosave's writer, SDL's).
  if (!o.headless) platform::sdl::watch_ending_signals();
  bool resumes = false;
  std::unique_ptr<platform::Autosave> autosave = start_autosave(o, session, resumes);
  platform::CaptureOptions capture_options;
  capture_options.dir = o.capture_dir;
  capture_options.video_path = o.video;
  capture_options.replay_notes = replay_notes(o);
  capture_options.replay_args = replay_args(o);
  if (resumes) {
    capture_options.replay_notes.push_back("Recorded in a run that resumed its autosaved drawing: a replay starts without it.");
  }
  platform::Captures captures(*m, session, capture_options);
  m->host = &captures;
  // The making: this run's input (the captures' record), the files it opens and what they carry.
  platform::MakingRecorder making(*m, captures.input_record());
  if (!o.no_making) {
    session.on_file_read([&making](const std::string& path, const platform::OpenedFile* file, int w, int h) {
      making.opened(path, file, w, h);
    });
    auto source = [&making](uint64_t end_ns) { return std::optional<platform::Making>(making.making_at(end_ns)); };
    session.making_source(source);
    // Ctrl+F8 replays the making a save would keep now.
    captures.timelapse_source([&session, &making](platform::Machine& mm, std::vector<uint8_t>& png) {
      return platform::file_a_save_would_write(session, making, mm, png);
    });
    if (autosave) autosave->making_source(source);
  }
  if (resumes) captures.note_open();
  // A file that cannot be opened is reported now; the run goes on without it.
  if (!o.open.empty() && session.open_at_start(o.open)) captures.note_open();

  // The speaker's changes are kept only for an audio output, and go to it as they happen.
  std::unique_ptr<platform::AudioRecorder> audio;
  if (!o.audio_log.empty() || !o.audio_out.empty()) {
    audio = std::make_unique<platform::AudioRecorder>(o.audio_log, o.audio_out);
    m->tone_listener = [&audio](const platform::ToneChange& c) { audio->hear(c); };
  }

  bool closed = false;  // the run was ended from outside, not by the quit prompt's Y
  std::unique_ptr<platform::Backend> backend;
  if (o.headless) {
    backend = platform::make_headless_backend(*script, true);
  } else {
    platform::DesktopOptions desktop;
    desktop.scale = o.scale;
    desktop.scaling = o.scaling;
    desktop.fullscreen = o.fullscreen;
    desktop.speed = o.speed;
    desktop.script = script.get();
    desktop.grab = !o.no_grab;
    desktop.closed = [&closed] { closed = true; };
    backend = platform::make_desktop_backend(desktop);
  }
  if (o.no_display) backend = std::make_unique<NoDisplay>(std::move(backend));
  if (!o.messages.empty()) {
    auto log = std::make_unique<MessageLog>(std::move(backend), o.messages);
    if (!log->opened()) {
      std::fprintf(stderr, "quorlith: cannot write the messages to %s: %s\n", platform::escaped(o.messages).c_str(),
                   std::strerror(errno));
      return k_output_failed;
    }
    backend = std::move(log);
  }
  if (o.headless) {
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
#ifdef SIGHUP
    std::signal(SIGHUP, on_stop_signal);
#endif
  }
  m->backend = backend.get();

  int status = 0;
  try {
    status = app::quorlith_main();
  } catch (const platform::PowerOff&) {
    status = 0;
    closed = true;  // a scripted run's end is no quit prompt's Y
  } catch (const platform::WindowClosed&) {
    status = 0;  // the program normally catches this itself
    closed = true;
  }
  // Whatever ended the run, the saves asked for are written now (the machine has told the host
  // already when the run ended inside the program).
  captures.ending(*m);
  if (autosave) {
    const bool quit = !closed && answered_yes_to_quit(*m);
    autosave->finish(quit ? platform::Ending::quit : platform::Ending::closed, session.history().changes(),
                     session.snapshot_to_save(*m));
  }
  captures.finish(*m);
  m->backend = nullptr;
  m->host = nullptr;
  m->tone_listener = nullptr;
  bool written = write_outputs(*m, o, audio.get());
  if (script && script->write_failures() > 0) written = false;
  if (captures.failures() > 0) written = false;
  if (status == 0 && !written) status = k_output_failed;
  if (status == 0 && session.failures() > 0) status = k_session_refused;
  if (status == 0 && script && script->timed_out()) status = k_script_timed_out;
  if (platform::stop_signal != 0) status = 128 + platform::stop_signal;
  platform::end_stdout_line();
  return status;
}
