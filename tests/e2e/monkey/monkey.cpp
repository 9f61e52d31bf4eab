// The random-input run: writes seeded random scripts (every key the script language knows with its
// Shift, Ctrl and Alt forms, the host keys more often, mouse moves inside and far outside the
// screen, presses, clicks, huge mickeys, waits, hostile files dropped on the window, and a third of
// them ending by closing the window), runs the program on each (the sanitized copy, as a rule) and
// checks that every run ends normally with nothing on standard error but the refusals of the
// dropped files, escaped, and one saved file for every Ctrl+S. A failing seed is printed with the
// command that replays it.
//
//   quorlith_monkey --binary PATH [--seed N] [--count N] [--events N] [--jobs N] [--timeout S]
//                   [--dir DIR] [--keep 1]
//
// Script k of a run uses seed N + k, so `--seed S --count 1` replays the script of seed S.
//
// Sections: generator, runs, the command line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "hostile_files.h"
#include "platform/host/script.h"

namespace {

namespace fs = std::filesystem;

// ---- generator --------------------------------------------------------------------------------

// splitmix64: small, fast and the same on every platform, unlike the standard distributions.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
};

bool script_accepts(const std::string& line) {
  platform::ScriptError error;
  return platform::ScriptPlayer::parse(line + "\n", error) != nullptr;
}

// Keys that answer the quit prompt with yes: y and Y, and the extended keys whose scan codes
// read as those letters there (Shift+F6 is 0x59 'Y', Alt+2 is 0x79 'y').
bool answers_yes(const std::string& name) {
  return name == "y" || name == "Y" || name == "Shift+y" || name == "Shift+Y" || name == "Shift+F6" ||
         name == "Alt+2" || name == "Alt+Shift+2";
}

struct KeyTable {
  std::vector<std::string> common;  // every key the script language accepts, but the yes answers
  std::vector<std::string> yes;
};

KeyTable all_keys() {
  std::vector<std::string> bases = {"Esc",  "Enter", "Backspace", "Tab",  "Space", "Up",   "Down",
                                    "Left", "Right", "Home",      "End",  "PgUp",  "PgDn", "Ins", "Del"};
  for (int f = 1; f <= 12; ++f) bases.push_back("F" + std::to_string(f));
  for (char c = 33; c < 127; ++c) bases.push_back(std::string(1, c));
  const char* prefixes[] = {"", "Shift+", "Ctrl+", "Alt+", "Ctrl+Shift+", "Alt+Shift+", "Ctrl+Alt+"};
  KeyTable t;
  for (const std::string& base : bases) {
    for (const char* prefix : prefixes) {
      std::string name = prefix + base;
      if (!script_accepts("key " + name)) continue;  // a combination the keyboard has no code for
      (answers_yes(name) ? t.yes : t.common).push_back(name);
    }
  }
  return t;
}

// The host keys, which act whatever the program is doing: saves, undo and redo, captures, the
// host-key list.
const char* const k_host_keys[] = {"Ctrl+S",  "Ctrl+Z",  "Ctrl+Y",  "Ctrl+Shift+Z",  "Ctrl+F1",
                                   "Ctrl+F5", "Ctrl+F6", "Ctrl+F7", "Ctrl+Shift+F5", "Ctrl+Alt+F5"};

// The hostile files a script drops on the window, in each run's folder "hostile" (see
// write_hostile_files): every one is refused with its reason, but good.png, which opens.
const char* const k_hostile_files[] = {
    "bomb.png",  "cut.png",     "garbage.png", "fifo.png", "folder.png",
    "missing.png", "huge.png", "good.png",    "esc\x1b]0;OWNED\x07\x1b[2J.png"};

struct Script {
  std::string text;
  int events = 0;
  uint64_t length_ms = 0;  // the scripted emulated time
  bool drops = false;      // it drops a file on the window
};

// One random script of `events` events. The yes answers are rare (one in 400 keys), so that most
// runs last their whole script while still now and then ending by a confirmed quit.
Script generate(uint64_t seed, int events, const KeyTable& keys) {
  Random r{seed};
  Script s;
  std::ostringstream out;
  out << "# quorlith_monkey --seed " << seed << " --count 1 --events " << events << "\n";
  auto far = [&] { return r.between(-32768, 32767); };
  for (int i = 0; i < events; ++i) {
    const int kind = r.below(100);
    if (kind < 22) {
      out << "move " << r.between(0, 639) << " " << r.between(0, 479) << "\n";
    } else if (kind < 26) {
      out << "move " << far() << " " << far() << "\n";
    } else if (kind < 36) {
      out << (r.chance(50) ? "press " : "release ") << (r.chance(70) ? "left" : "right") << "\n";
    } else if (kind < 44) {
      out << "click " << (r.chance(70) ? "left" : "right");
      if (r.chance(80)) out << " " << r.between(0, 639) << " " << r.between(0, 479);
      out << "\n";
      s.length_ms += 55;
    } else if (kind < 49) {
      out << "mickeys " << r.between(-40, 40) << " " << r.between(-40, 40) << "\n";
    } else if (kind < 52) {
      out << "mickeys " << far() << " " << far() << "\n";
    } else if (kind < 82) {
      const bool yes = !keys.yes.empty() && r.below(400) == 0;
      const std::vector<std::string>& from = yes ? keys.yes : keys.common;
      out << "key " << from[static_cast<size_t>(r.below(static_cast<int>(from.size())))] << "\n";
    } else if (kind < 84) {
      std::string text;
      for (int n = r.between(1, 12); n > 0; --n) {
        char c = static_cast<char>(r.between(32, 126));
        if (c == 'y' || c == 'Y') c = 'n';  // typed text is no way to say yes
        if (c == '"' || c == '\\') text += '\\';
        text += c;
      }
      out << "type \"" << text << "\"\n";
    } else if (kind < 86) {
      out << "key " << k_host_keys[r.below(static_cast<int>(std::size(k_host_keys)))] << "\n";
    } else if (kind < 87 && r.chance(40)) {
      out << "drop \"hostile/" << k_hostile_files[r.below(static_cast<int>(std::size(k_hostile_files)))] << "\"\n";
      s.drops = true;
    } else {
      const int unit = r.below(100);
      if (unit < 70) {
        int ms = r.between(1, 300);
        out << "wait " << ms << "ms\n";
        s.length_ms += static_cast<uint64_t>(ms);
      } else if (unit < 97) {
        int ticks = r.between(1, 20);
        out << "wait " << ticks << "t\n";
        s.length_ms += static_cast<uint64_t>(ticks) * 55;
      } else {
        int seconds = r.between(1, 5);
        out << "wait " << seconds << "s\n";
        s.length_ms += static_cast<uint64_t>(seconds) * 1000;
      }
    }
    ++s.events;
  }
  if (r.below(3) == 0) out << "close\n";
  s.text = out.str();
  return s;
}

// ---- runs -------------------------------------------------------------------------------------

struct Settings {
  std::string binary;
  uint64_t seed = 1;
  int count = 20;
  int events = 2000;
  int jobs = 1;
  int timeout_s = 300;
  fs::path dir;
  bool keep = false;  // keep every run's files, not only a failing one's
};

struct Run {
  uint64_t seed = 0;
  Script script;
  fs::path dir;
  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;
  bool timed_out = false;
};

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The crafted kinds of hostile file: a picture that inflates far past its header's promise, one
// cut short, bytes that are no PNG, a FIFO, a folder, a missing name, a file over the size limit
// (sparse: it costs no disk), a name of escape bytes; and one good picture among them.
void write_hostile_files(const fs::path& dir) {
  fs::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  write("bomb.png", hostile::zero_png(10, 10, uint64_t{64} << 20));
  const std::string good = hostile::zero_png(10, 10, 10 * 11);
  write("good.png", good);
  write("cut.png", good.substr(0, good.size() / 2));
  write("garbage.png", "GIF89a and then nothing a PNG reader could use");
  write("esc\x1b]0;OWNED\x07\x1b[2J.png", "\x1b]0;OWNED\x07");
  ::mkfifo((dir / "fifo.png").c_str(), 0644);
  fs::create_directories(dir / "folder.png");
  std::ofstream(dir / "huge.png", std::ios::binary).close();
  fs::resize_file(dir / "huge.png", (uint64_t{100} << 20) + 1);
}

pid_t start(Run& run, const Settings& settings) {
  fs::create_directories(run.dir);
  std::ofstream(run.dir / "script.txt", std::ios::binary) << run.script.text;
  if (run.script.drops) write_hostile_files(run.dir / "hostile");
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::chdir(run.dir.c_str()) != 0) ::_exit(126);
  std::freopen("/dev/null", "r", stdin);
  std::freopen("stdout.txt", "w", stdout);
  std::freopen("stderr.txt", "w", stderr);
  ::unsetenv("DISPLAY");
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // A sanitizer's report ends the run with a status of its own, never mistaken for the program's.
  ::setenv("ASAN_OPTIONS", "detect_leaks=1:exitcode=86:abort_on_error=0", 1);
  ::setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:exitcode=86", 1);
  std::string seed = std::to_string(run.seed);
  std::vector<std::string> args = {settings.binary, "--headless",   "--script",     "script.txt",
                                   "--seed",         seed,           "--screenshot", "final.png",
                                   "--state",        "final.json",   "--audio-log",  "audio.txt",
                                   "--save-dir",     "saved"};  // Ctrl+S saves into the run's own folder
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// The saves a script asks for: Ctrl+S and Ctrl+Shift+S (without the making), whatever the
// program is doing when it comes.
int saves_asked(const std::string& script) {
  int n = 0;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    n += line == "key Ctrl+s" || line == "key Ctrl+S" || line == "key Ctrl+Shift+s" || line == "key Ctrl+Shift+S";
  }
  return n;
}

int files_in(const fs::path& dir) {
  int n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

// Whether standard error holds only the refusals of dropped files, each line escaped.
bool only_refused_drops(const std::string& err) {
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    for (char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    }
    const bool refused = line.starts_with("quorlith: cannot open hostile/") ||
                         (line.starts_with("quorlith: hostile/") && line.ends_with(" was not opened: the program ended first"));
    if (!refused) return false;
  }
  return true;
}

// What is wrong with a finished run, or "" when nothing is.
std::string check(const Run& run, int wstatus) {
  if (run.timed_out) return "no end within the time limit (a hang?)";
  if (WIFSIGNALED(wstatus)) return "killed by signal " + std::to_string(WTERMSIG(wstatus));
  int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  std::string err = read_text(run.dir / "stderr.txt");
  if (status == 86) return "a sanitizer found a fault";
  // A refused drop ends the run with 4; its reason is the one thing standard error may say.
  if (status != 0 && !(status == 4 && run.script.drops)) return "exit status " + std::to_string(status);
  if (!only_refused_drops(err)) return "unexpected output on standard error";
  std::string state = read_text(run.dir / "final.json");
  if (state.empty() || state[0] != '{') return "no state file at the end";
  if (!fs::exists(run.dir / "final.png")) return "no screenshot at the end";
  // Every save makes one file; a run that ended by the quit prompt never saw the keys after it.
  const int asked = saves_asked(run.script.text), saved = files_in(run.dir / "saved");
  const bool quit = state.find("\"video_mode\": \"text\"") != std::string::npos;
  // A run that ended in text mode quit, or was closed: the keys after a quit are never read, and
  // the state cannot tell the two apart, so only more files than asked for is a fault there.
  if (saved > asked || (!quit && saved != asked)) {
    return std::to_string(asked) + " saves asked for, " + std::to_string(saved) + " files saved";
  }
  return "";
}

struct Totals {
  int scripts = 0, failed = 0, quit = 0;
  uint64_t events = 0, scripted_ms = 0;
};

void finish(const Run& run, int wstatus, const Settings& settings, Totals& totals) {
  std::string fault = check(run, wstatus);
  ++totals.scripts;
  totals.events += static_cast<uint64_t>(run.script.events);
  totals.scripted_ms += run.script.length_ms;
  if (read_text(run.dir / "final.json").find("\"video_mode\": \"text\"") != std::string::npos) ++totals.quit;
  if (fault.empty()) {
    if (!settings.keep) fs::remove_all(run.dir);
    return;
  }
  ++totals.failed;
  std::string err = read_text(run.dir / "stderr.txt");
  std::fprintf(stderr,
               "monkey: seed %llu failed: %s\n"
               "  the script and the run's files are in %s\n"
               "  replay: %s --binary %s --seed %llu --count 1 --events %d\n"
               "  or run: cd %s && %s --headless --script script.txt --seed %llu\n",
               static_cast<unsigned long long>(run.seed), fault.c_str(), run.dir.c_str(),
               fs::canonical("/proc/self/exe").c_str(), settings.binary.c_str(),
               static_cast<unsigned long long>(run.seed), settings.events, run.dir.c_str(), settings.binary.c_str(),
               static_cast<unsigned long long>(run.seed));
  if (!err.empty()) std::fprintf(stderr, "  its standard error begins:\n%s\n", err.substr(0, 3000).c_str());
}

int run_all(const Settings& settings) {
  const KeyTable keys = all_keys();
  const auto began = std::chrono::steady_clock::now();
  Totals totals;
  std::map<pid_t, Run> running;
  int next = 0;
  while (next < settings.count || !running.empty()) {
    while (next < settings.count && static_cast<int>(running.size()) < settings.jobs) {
      Run run;
      run.seed = settings.seed + static_cast<uint64_t>(next++);
      run.script = generate(run.seed, settings.events, keys);
      run.dir = settings.dir / ("seed-" + std::to_string(run.seed));
      run.started = std::chrono::steady_clock::now();
      run.pid = start(run, settings);
      if (run.pid < 0) {
        std::perror("monkey: fork");
        return 2;
      }
      running[run.pid] = run;
    }
    int wstatus = 0;
    pid_t done = ::waitpid(-1, &wstatus, WNOHANG);
    if (done > 0) {
      auto it = running.find(done);
      if (it == running.end()) continue;
      finish(it->second, wstatus, settings, totals);
      running.erase(it);
      if (settings.count >= 100 && totals.scripts % (settings.count / 10) == 0 && totals.scripts < settings.count) {
        std::printf("monkey: %d of %d scripts run, %d failed\n", totals.scripts, settings.count, totals.failed);
        std::fflush(stdout);
      }
      continue;
    }
    // None finished yet: look out for a run past its time limit, then wait a little.
    const auto now = std::chrono::steady_clock::now();
    for (auto& [pid, run] : running) {
      if (!run.timed_out && now - run.started > std::chrono::seconds(settings.timeout_s)) {
        run.timed_out = true;
        ::kill(pid, SIGKILL);
      }
    }
    ::usleep(2000);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("monkey: %d scripts from seed %llu, %llu events, %.1f s of emulated time scripted "
              "(%d ended by a confirmed quit), %.1f s real time: %d failed\n",
              totals.scripts, static_cast<unsigned long long>(settings.seed),
              static_cast<unsigned long long>(totals.events), static_cast<double>(totals.scripted_ms) / 1000.0,
              totals.quit, seconds, totals.failed);
  return totals.failed == 0 ? 0 : 1;
}

// ---- the command line -------------------------------------------------------------------------

int usage() {
  std::fputs("usage: quorlith_monkey --binary PATH [--seed N] [--count N] [--events N] [--jobs N] "
             "[--timeout S] [--dir DIR] [--keep 1]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  settings.dir = fs::temp_directory_path() / ("quorlith-monkey-" + std::to_string(::getpid()));
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    char* end = nullptr;
    unsigned long long n = std::strtoull(value, &end, 10);
    const bool number = end != value && *end == '\0';
    if (arg == "--binary") settings.binary = value;
    else if (arg == "--dir") settings.dir = value;
    else if (arg == "--keep") settings.keep = std::string_view(value) == "1";
    else if (!number) return usage();
    else if (arg == "--seed") settings.seed = n;
    else if (arg == "--count") settings.count = static_cast<int>(n);
    else if (arg == "--events") settings.events = static_cast<int>(n);
    else if (arg == "--jobs") settings.jobs = std::max(1, static_cast<int>(n));
    else if (arg == "--timeout") settings.timeout_s = static_cast<int>(n);
    else return usage();
  }
  if (settings.binary.empty()) return usage();
  settings.binary = fs::absolute(settings.binary).string();
  int status = run_all(settings);
  std::error_code ec;
  if (status == 0 && !settings.keep) fs::remove(settings.dir, ec);  // empty now: every run's files went with its success
  return status;
}
