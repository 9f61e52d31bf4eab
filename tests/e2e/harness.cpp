// The end-to-end harness: process runs, screenshots through the project's PNG codec, a small
// JSON parser, goldens, and the shared script pieces and checks.
//
// Sections: JSON, screenshots, golden images, runs, script pieces, checks, the brush shape dialog,
// the text tool and the strip's dialogs.
#include "harness.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

// ---- JSON -------------------------------------------------------------------------------------

bool Json::has(const std::string& key) const {
  // Linear scan, because members are kept in a vector in file order. Unlike operator[], this tells
  // a member that is present with the value null from one that is absent.
  for (const auto& [k, v] : object) {
    if (k == key) return true;
  }
  return false;
}

// An absent key yields a reference to one shared static null value, so the reference stays valid
// and lookups by name can be chained: state["font"]["face"] on a state without "font" is null
// again. When a key occurs twice, the first one wins. Lookup by index is stricter, as it uses at()
// and throws when out of range.
const Json& Json::operator[](const std::string& key) const {
  static const Json null_value;
  for (const auto& [k, v] : object) {
    if (k == key) return v;
  }
  return null_value;
}

namespace {

// A recursive descent parser over one text. Its parsing methods advance pos past what they accept
// and return false on failure, which the callers pass straight up without trying anything else. It
// holds the text by reference, so the text must outlive the parser.
struct JsonParser {
  const std::string& text;
  size_t pos = 0;
  std::string error;

  void skip_space() {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  // Skips space, then takes c if it is next.
  bool take(char c) {
    // The space is consumed even when c does not follow, so a failed take can still move pos. That
    // does no harm, since space between tokens carries no meaning.
    skip_space();
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  }
  bool fail(const std::string& message) {
    // The first message is kept, with the offset at which it arose, so a later failure cannot hide
    // the original cause.
    if (error.empty()) error = message + " at offset " + std::to_string(pos);
    return false;
  }
  bool literal(const char* word) {
    std::string w = word;
    // If fewer characters remain than the word has, compare sees a shorter piece and reports a
    // difference, so a cut-off "tru" fails here. What follows the word is left for the caller: in
    // "nullx" the x is refused later as trailing text.
    if (text.compare(pos, w.size(), w) != 0) return fail("unexpected text");
    pos += w.size();
    return true;
  }
  // Expects pos to be on the opening quote and does not skip space itself, so callers do that
  // first. Decoded characters are appended to out, which should therefore start empty.
  bool parse_string(std::string& out) {
    if (pos >= text.size() || text[pos] != '"') return fail("expected a string");
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
      char c = text[pos++];
      if (c != '\\') {
        out += c;
        continue;
      }
      // Catches a text that ends right after a backslash, before the next character is read.
      if (pos >= text.size()) return fail("unfinished escape");
      char e = text[pos++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (pos + 4 > text.size()) return fail("short \\u escape");
          unsigned code = static_cast<unsigned>(std::stoul(text.substr(pos, 4), nullptr, 16));
          pos += 4;
          out += static_cast<char>(code & 0xFF);  // the state file escapes single bytes this way
          break;
        }
        default: return fail("bad escape");
      }
    }
    if (pos >= text.size()) return fail("unterminated string");
    ++pos;
    return true;
  }
  // Fills v in place and relies on it being freshly constructed: the null case sets no type and
  // trusts the default, and arrays and objects append to what is there. The first character that
  // is not space decides which kind of value is read.
  bool parse_value(Json& v) {
    skip_space();
    if (pos >= text.size()) return fail("unexpected end");
    char c = text[pos];
    if (c == 'n') return literal("null");
    if (c == 't') { v.type = Json::Type::boolean; v.boolean = true; return literal("true"); }
    if (c == 'f') { v.type = Json::Type::boolean; v.boolean = false; return literal("false"); }
    if (c == '"') { v.type = Json::Type::string; return parse_string(v.string); }
    if (c == '[') {
      v.type = Json::Type::array;
      ++pos;
      if (take(']')) return true;
      // Once the empty array is ruled out, a value must follow the bracket and each comma. "[1,]"
      // therefore fails, because the closing bracket cannot begin a value.
      do {
        // The element is added first and parsed in place. The reference from back() stays good
        // during the recursion, because nested values grow their own vectors and not this one.
        v.array.emplace_back();
        if (!parse_value(v.array.back())) return false;
      } while (take(','));
      return take(']') || fail("expected , or ]");
    }
    if (c == '{') {
      v.type = Json::Type::object;
      ++pos;
      if (take('}')) return true;
      do {
        skip_space();
        std::string key;
        if (!parse_string(key)) return false;
        if (!take(':')) return fail("expected :");
        // Members are appended without looking for an earlier one of the same name, so duplicates
        // stay in the list and lookups find the first.
        v.object.push_back({key, Json{}});
        if (!parse_value(v.object.back().second)) return false;
      } while (take(','));
      return take('}') || fail("expected , or }");
    }
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      // strtod needs a terminated string, which c_str() gives, and reports through end where the
      // number stopped. For "-12.5," it stops at the comma and pos moves on by 5. A lone "-"
      // leaves end at start and is refused.
      const char* start = text.c_str() + pos;
      char* end = nullptr;
      v.type = Json::Type::number;
      v.number = std::strtod(start, &end);
      if (end == start) return fail("bad number");
      pos += static_cast<size_t>(end - start);
      return true;
    }
    return fail("unexpected character");
  }
};

}  // namespace

// The text must hold exactly one value, with nothing but space around it. Empty text fails with
// "unexpected end at offset 0". The caller's error string is written on failure only, so it keeps
// its old content after a success.
std::optional<Json> parse_json(const std::string& text, std::string* error) {
  JsonParser p{text, 0, {}};
  Json v;
  bool ok = p.parse_value(v);
  p.skip_space();
  // parse_value stops after the first complete value, so without this check "{} x" would be
  // accepted.
  if (ok && p.pos != text.size()) ok = p.fail("trailing text");
  if (!ok) {
    if (error != nullptr) *error = p.error;
    return std::nullopt;
  }
  return v;
}

// ---- screenshots ------------------------------------------------------------------------------

int Screenshot::count(int index, int x1, int y1, int x2, int y2) const {
  int n = 0;
  // The rectangle is clipped to the image, so parts outside count as nothing. Without the clip, a
  // bad x would silently read a neighbouring row: at width 640, pixel(-1, 1) is index 639, the
  // last pixel of row 0.
  for (int y = std::max(0, y1); y <= std::min(height - 1, y2); ++y) {
    for (int x = std::max(0, x1); x <= std::min(width - 1, x2); ++x) n += pixel(x, y) == index;
  }
  return n;
}

std::optional<Screenshot> read_png(const std::filesystem::path& path) {
  std::optional<platform::IndexedImage> image = platform::read_indexed_png(path.string());
  if (!image) return std::nullopt;
  Screenshot shot;
  // Screenshot adds only methods to IndexedImage, so moving the decoded image into the base part
  // fills the whole object.
  static_cast<platform::IndexedImage&>(shot) = std::move(*image);
  return shot;
}

bool write_png(const std::filesystem::path& path, const Screenshot& shot) {
  return static_cast<bool>(platform::write_indexed_png(path.string(), shot));
}

// ---- golden images ----------------------------------------------------------------------------

::testing::AssertionResult compare_golden(const std::string& name, const Screenshot& shot,
                                          const std::filesystem::path& dir) {
  std::filesystem::path reference = dir / (name + ".png");
  std::filesystem::path actual = dir / (name + "-ACTUAL.png");
  std::optional<Screenshot> golden = read_png(reference);
  // The candidate written here becomes the reference for the next run, which then compares against
  // it. This failure is therefore the prompt to look at the image before it is taken as correct.
  if (!golden) {
    std::filesystem::create_directories(dir);
    write_png(reference, shot);
    return ::testing::AssertionFailure() << "no golden image " << reference.string()
                                         << ": wrote this run's screen there as a candidate; look at it and commit it";
  }
  // The sizes must be compared before the pixels: the loop below runs over shot's indices and
  // reads golden's at the same positions, which means something only when both have the same
  // shape.
  if (golden->width != shot.width || golden->height != shot.height) {
    write_png(actual, shot);
    return ::testing::AssertionFailure() << "golden " << reference.string() << " is " << golden->width << "x"
                                         << golden->height << ", the screen " << shot.width << "x" << shot.height;
  }
  // Only palette indices are compared. A screen whose RGB palette entries changed while its
  // indices did not still matches, so palette changes need a check of their own.
  size_t differing = 0;
  for (size_t i = 0; i < shot.indices.size(); ++i) differing += golden->indices[i] != shot.indices[i];
  if (differing > 0) {
    write_png(actual, shot);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << reference.string()
                                         << "; this run's screen is in " << actual.string();
  }
  std::error_code ec;
  std::filesystem::remove(actual, ec);  // a stale one from an earlier failure
  return ::testing::AssertionSuccess();
}

// ---- runs -------------------------------------------------------------------------------------

bool RunResult::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

std::optional<Screenshot> RunResult::read_screenshot(const std::string& name) const { return read_png(file(name)); }

// A missing file gives nullopt quietly and leaves it to the caller to judge, while a file that is
// there but does not parse also fails the running test, with the parser's message.
std::optional<Json> RunResult::read_state(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  std::string error;
  std::optional<Json> json = parse_json(s.str(), &error);
  if (!json) ADD_FAILURE() << name << " is not valid JSON: " << error;
  return json;
}

namespace {

// A file that cannot be opened reads as an empty string, so callers cannot tell it from an empty
// file.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// A fresh directory per run, removed when the last RunResult holding it goes.
std::shared_ptr<const std::filesystem::path> make_run_dir() {
  // The process id keeps test programs running side by side apart, and the counter separates
  // several runs within one test. The label, such as Suite.name, only helps a reader find the
  // directory.
  static std::atomic<int> counter{0};
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string label = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("quorlith-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + label);
  // Process ids are reused, so a directory of the same name may be left from a test program that
  // died before its clean-up.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The deleter removes the directory tree and then frees the path object. It uses the error_code
  // form because an exception must not leave a shared_ptr deleter; a tree that cannot be removed
  // is simply left behind.
  return std::shared_ptr<const std::filesystem::path>(new std::filesystem::path(dir), [](const std::filesystem::path* p) {
    std::error_code ec;
    std::filesystem::remove_all(*p, ec);
    delete p;
  });
}

namespace {

// What became of a process: its exit status (-1 when it did not exit normally), whether the
// harness stopped it, and its largest resident set.
struct Ended {
  int status = -1;
  bool stopped = false;
};

// Waits for pid; one that still runs after `stop_after_s` seconds (when not 0) is killed, with
// every process it started (its process group).
Ended wait_for(pid_t pid, int stop_after_s) {
  // Without a limit, waitpid blocks and the loop body runs once. With one, it polls every 10 ms,
  // and waitpid returns 0 while the process still runs. Only the sleeps are counted, so a limit of
  // 2 seconds means 200 sleeps and slightly more real time.
  Ended e;
  int wstatus = 0;
  for (int waited_ms = 0;; waited_ms += 10) {
    const pid_t got = ::waitpid(pid, &wstatus, stop_after_s > 0 ? WNOHANG : 0);
    if (got == pid) break;
    if (got < 0) return e;
    // Reached only with a limit set, and that is when run_process puts the child into a process
    // group numbered by its own pid, so the negative pid below addresses that whole group. The
    // second waitpid then reaps the child, and a death by SIGKILL shows as status -1.
    if (waited_ms >= stop_after_s * 1000) {
      ::kill(-pid, SIGKILL);
      e.stopped = true;
      ::waitpid(pid, &wstatus, 0);
      break;
    }
    ::usleep(10000);
  }
  e.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return e;
}

// Runs the binary in dir with its output captured into files there.
Ended run_process(const std::filesystem::path& dir, const std::vector<std::string>& args, const Process& process) {
  // The argument strings are built before the fork, so that the child has only to collect pointers
  // to them.
  std::vector<std::string> argv_strings = {process.binary};
  // With measuring on, the program started is the helper, and the real binary becomes its
  // argument: helper, result file, binary, args. run_binary_in reads the result file afterwards.
  if (process.measure_peak_rss) argv_strings.insert(argv_strings.begin(), {QUORLITH_PEAK_RSS, (dir / ".peak_rss").string()});
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::string out_path = (dir / ".stdout").string(), err_path = (dir / ".stderr").string();
  pid_t pid = ::fork();
  if (pid < 0) return {};
  // The child must end in execv or _exit. A plain exit would run the test program's exit handlers
  // and flush its buffered output a second time. Status 126 means that the set-up failed here, 127
  // that execv could not start the program.
  if (pid == 0) {
    std::vector<char*> argv;
    // These pointers lead into argv_strings, which must stay unchanged until execv. The null
    // pointer after them ends the list, as execv requires.
    for (std::string& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    // execv below does not search PATH and runs after this change of directory, so a relative
    // binary path would be resolved inside the run directory.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (process.stop_after_s > 0) ::setpgid(0, 0);  // a run stopped for hanging goes with all it started
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // No window may open by accident: the headless run needs no display at all.
    ::unsetenv("DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Nothing of a run reaches the user's own state directory (the autosave's).
    ::setenv("XDG_STATE_HOME", (dir / ".state").c_str(), 1);
    // Zero is a real limit, under which no file can grow; only a negative value means none. An
    // ignored signal stays ignored across execv, and so does the limit. It covers every file that
    // the program writes, including the captured standard output and error.
    if (process.max_file_bytes >= 0) {
      struct rlimit limit {static_cast<rlim_t>(process.max_file_bytes), static_cast<rlim_t>(process.max_file_bytes)};
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing the run
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return wait_for(pid, process.stop_after_s);
}

// Each line must begin with two numbers, the time in ms and the pitch in Hz; text after them is
// ignored. A line that does not, an empty one included, fails the test but does not stop the
// parsing, so the remaining entries are still returned.
std::vector<AudioEntry> parse_audio_log(const std::string& text) {
  std::vector<AudioEntry> entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    AudioEntry e;
    if (std::sscanf(line.c_str(), "%lf %lf", &e.ms, &e.hz) == 2) {
      entries.push_back(e);
    } else {
      ADD_FAILURE() << "bad audio log line \"" << line << "\"";
    }
  }
  return entries;
}

}  // namespace

// The result takes over the shared directory before the run, which keeps the files alive for as
// long as a copy of the result exists. The peak is 0 when the helper left no file, since atol of
// an empty text is 0.
RunResult run_binary_in(std::shared_ptr<const std::filesystem::path> dir, const std::vector<std::string>& args,
                        const Process& process) {
  RunResult r;
  r.dir = std::move(dir);
  const Ended ended = run_process(*r.dir, args, process);
  r.status = ended.status;
  r.stopped = ended.stopped;
  if (process.measure_peak_rss) r.peak_rss_kb = std::atol(read_text(*r.dir / ".peak_rss").c_str());
  r.out = read_text(*r.dir / ".stdout");
  r.err = read_text(*r.dir / ".stderr");
  return r;
}

RunResult run_binary(const std::vector<std::string>& args, const Process& process) {
  return run_binary_in(make_run_dir(), args, process);
}

// Writes the script, runs the binary and loads what it left behind. The output names are relative
// because the child changes into the run directory before it starts. A run that fails early may
// leave some files out, so screenshot and state can be empty in the result and tests must check
// them.
RunResult run_script(const std::string& script, const std::vector<std::string>& extra_args, const Process& process) {
  auto dir = make_run_dir();
  {
    // The inner block closes the stream, so the script is completely on disk before the child
    // opens it.
    std::ofstream out(*dir / ".script.txt", std::ios::binary);
    out << script;
  }
  std::vector<std::string> args = {"--headless",   "--script",       ".script.txt", "--seed",      "1",
                                   "--screenshot", ".final.png",     "--state",     ".final.json", "--audio-log",
                                   ".audio.txt"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  RunResult r = run_binary_in(dir, args, process);
  if (r.exists(".final.png")) r.screenshot = r.read_screenshot(".final.png");
  if (r.exists(".final.json")) r.state = r.read_state(".final.json");
  // This flag tells a run that wrote an empty log, in which nothing sounded, from one that wrote
  // no log at all; audio is empty in both cases.
  r.audio_log_written = r.exists(".audio.txt");
  if (r.audio_log_written) r.audio = parse_audio_log(read_text(r.file(".audio.txt")));
  return r;
}

// ---- script pieces ----------------------------------------------------------------------------

std::string after_title() { return "wait 1s\nkey r\nwait idle\n"; }

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// The wait is part of the piece, so clicks can be joined directly: click(30, 70) gives "click left
// 30 70", then "wait idle", each on its own line.
std::string click(int x, int y, const char* button) {
  return std::string("click ") + button + " " + at(x, y) + "\nwait idle\n";
}

// The coordinates are fixed points on the buttons, in two columns at x 30 and 70, so they must
// follow any change to the tool column's layout. For a tool not listed the empty piece leaves the
// script as it was, and the tool in use stays current.
std::string tool(Tool t) {
  switch (t) {
    case Tool::lined_rectangle: return click(30, 70);
    case Tool::lined_ellipse: return click(70, 70);
    case Tool::lines: return click(30, 120);
    case Tool::text: return click(70, 120);
    case Tool::filled_rectangle: return click(30, 160);
    case Tool::solid_ellipse: return click(70, 160);
    case Tool::brush: return click(70, 210);
    default: return "";
  }
}

// Swatches lie 22 pixels apart, with the point for index 0 at x 280; pick(14) presses at 280 + 308
// = 588. The index is not checked.
std::string pick(int index) { return click(280 + 22 * index, 458); }

// ---- checks -----------------------------------------------------------------------------------

Json state_of(const RunResult& r, const std::string& name) {
  // EXPECT_TRUE records the failure but lets the test go on. The default Json returned then is a
  // null value, so lookups by name still work and give null, and numbers read as 0.
  std::optional<Json> s = r.read_state(name);
  EXPECT_TRUE(s) << name << " missing; stderr: " << r.err;
  return s ? *s : Json{};
}

// A key that is absent from an existing state gives 0, since a null value's number is 0. Only a
// run without any final state gives -999.
int state_int(const RunResult& r, const char* key) { return r.state ? (*r.state)[key].as_int() : -999; }

Screenshot shot_of(const RunResult& r, const std::string& name) {
  std::optional<Screenshot> s = r.read_screenshot(name);
  EXPECT_TRUE(s) << name << " missing; stderr: " << r.err;
  return s ? *s : Screenshot{};
}

// The result is meant for comparing and reading, and is not JSON: {"a":[1,2]} becomes a=[1,2,] and
// a line break. Numbers are cut to whole ones, so 1.2 and 1.9 look alike. Members keep their file
// order, so two states match only if they were written in the same order.
std::string dump(const Json& j) {
  switch (j.type) {
    case Json::Type::null: return "null";
    case Json::Type::boolean: return j.boolean ? "true" : "false";
    case Json::Type::number: return std::to_string(j.as_int64());
    case Json::Type::string: return '"' + j.string + '"';
    case Json::Type::array: {
      std::string s = "[";
      for (const Json& e : j.array) s += dump(e) + ",";
      return s + "]";
    }
    case Json::Type::object: {
      std::string s;
      for (const auto& [k, v] : j.object) s += k + "=" + dump(v) + "\n";
      return s;
    }
  }
  return "";
}

// The table must be an array of at least 16 entries: a missing or shorter one makes the lookup by
// index throw std::out_of_range. Entries are compared as whole packed colours.
std::vector<int> changed_from_standard(const Json& state, const char* table) {
  std::vector<int> out;
  for (size_t i = 0; i < k_standard_palette.size(); ++i) {
    if (state[table][i].as_int64() != k_standard_palette[i]) out.push_back(static_cast<int>(i));
  }
  return out;
}

// The -1 keeps a missing screenshot from passing as "no difference" where a test expects 0. The
// rectangle is not clipped as it is in Screenshot::count, so the corners must lie within both
// images.
int differing(const Screenshot& a, const Screenshot& b, int x1, int y1, int x2, int y2) {
  if (a.indices.empty() || b.indices.empty()) return -1;
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Covers the full 640 x 480 screen, so both screenshots must be of that size.
int differing(const Screenshot& a, const Screenshot& b) { return differing(a, b, 0, 0, 639, 479); }

// Both corners belong to the result, so x from 10 to 19 gives a width of 10. Pixels are appended
// row by row, the order in which pixel() finds them again with y * width + x. An empty source
// gives an empty result.
Screenshot crop(const Screenshot& s, int x1, int y1, int x2, int y2) {
  Screenshot out;
  if (s.indices.empty()) return out;
  out.width = x2 - x1 + 1;
  out.height = y2 - y1 + 1;
  out.palette = s.palette;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) out.indices.push_back(static_cast<uint8_t>(s.pixel(x, y)));
  return out;
}

// The bounds themselves are excluded: for a target of 500, 495 and 505 do not match.
bool near_hz(double hz, double target) { return hz > target - 5.0 && hz < target + 5.0; }

// Looks at each run of five entries in a row. The bound is written as i + 4 because size() - 4
// would wrap around for a log of fewer than four entries. The fifth entry must be exact silence,
// so a warble cut off at the end of the log is not counted.
int count_warbles(const std::vector<AudioEntry>& audio) {
  int n = 0;
  for (size_t i = 0; i + 4 < audio.size(); ++i) {
    if (near_hz(audio[i].hz, 500) && near_hz(audio[i + 1].hz, 2000) &&
        near_hz(audio[i + 2].hz, 1000) && near_hz(audio[i + 3].hz, 750) && audio[i + 4].hz == 0.0)
      ++n;
  }
  return n;
}

// Counts single entries, whatever surrounds them, so beeps(audio, 500) also counts the first tone
// of every warble.
int beeps(const std::vector<AudioEntry>& audio, double hz) {
  int n = 0;
  for (const AudioEntry& a : audio) n += near_hz(a.hz, hz);
  return n;
}

// ---- the brush shape dialog -------------------------------------------------------------------

namespace brush {

// Shapes are numbered from 1, four to a row, with cells 75 pixels apart across and 70 down. Shape
// 5 has row 1 and column 0, which gives (234, 324).
std::pair<int, int> cell_middle(int shape) {
  const int row = (shape - 1) / 4, column = (shape - 1) % 4;
  return {234 + 75 * column, 254 + 70 * row};
}

// The wait after each key lets the program finish with it before the next one arrives; text::keys
// leaves that out.
std::string keys(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& k : names) s += "key " + k + "\nwait idle\n";
  return s;
}

std::string dialog(const std::string& inside) { return k_open + inside + "key Enter\n" + k_closed; }

// At most one of the two loops runs: 2 presses Ctrl+Right twice, -1 presses Ctrl+Left once, and 0
// keeps the size. The shape is pressed first, then the size is moved, and dialog() adds the
// opening and the Enter.
std::string choose(int shape, int size_steps) {
  const auto [x, y] = cell_middle(shape);
  std::string inside = "click left " + at(x, y) + "\nwait idle\n";
  for (int i = 0; i < size_steps; ++i) inside += keys({"Ctrl+Right"});
  for (int i = 0; i > size_steps; --i) inside += keys({"Ctrl+Left"});
  return dialog(inside);
}

// The coordinates are those of the whole screen, not relative to the rectangle, so the set can be
// compared directly with expected_stamp for the same centre.
Pixels pixels_of(const Screenshot& s, int index, int x1, int y1, int x2, int y2) {
  Pixels out;
  if (s.indices.empty()) return out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (s.pixel(x, y) == index) out.insert({x, y});
  return out;
}

// Only shapes 1, 2, 3 and 5 are described. Others give an empty set, which would equal an empty
// result of pixels_of, so they should not be compared this way. Shape 1 is a plus of five pixels
// whatever s is.
Pixels expected_stamp(int shape, int x, int y, int s) {
  Pixels p;
  switch (shape) {
    case 1: p = {{x, y}, {x + 1, y}, {x, y + 1}, {x - 1, y}, {x, y - 1}}; break;
    // With s = 1 around (10, 10), the first line runs from (9, 9) to (11, 11) and the other two
    // lie one and two pixels to its right. The stamp thus covers columns 9 to 13 and is not
    // centred on x.
    case 2:  // three 45-degree lines side by side, upper left to lower right
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k <= 2 * s; ++k) p.insert({x - s + i + k, y - s + k});
      break;
    // The extra lines again lie to the right: with s = 1 around (10, 10), the first runs from (11,
    // 9) to (9, 11) and the third from (13, 9) to (11, 11).
    case 3:  // the same from the upper right to the lower left
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k <= 2 * s; ++k) p.insert({x + s + i - k, y - s + k});
      break;
    // A filled square with sides of 2 * s + 1 pixels, so s = 2 gives 25 pixels.
    case 5:
      for (int dy = -s; dy <= s; ++dy)
        for (int dx = -s; dx <= s; ++dx) p.insert({x + dx, y + dy});
      break;
    default: break;
  }
  return p;
}

}  // namespace brush

// ---- the text tool and the strip's dialogs ----------------------------------------------------

namespace text {

// The order matters: the rectangle has to be drawn while the starting colour is still in use, and
// only then is 14 picked, so that text and background can be told apart by index.
std::string with_background() {
  return after_title() + "key R\nwait idle\n" + click(150, 150) + "wait idle\n" + pick(14);
}

std::string text_tool() { return tool(Tool::text); }

// Only a left press, so the text tool must have been chosen before; with another tool current, the
// same press would go to that tool.
std::string enter_at(int x, int y) { return click(x, y); }

// With no waits in between, the keys can queue up in the program. A script that goes on to check
// the screen should add k_settle first.
std::string keys(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += "key " + n + "\n";
  return s;
}

// A count of zero or less gives an empty piece.
std::string repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// These three press different boxes on the strip, all at y 20, and send no key to close what
// opens, so the script has to do that itself.
std::string open_fonts(const char* button) { return click(175, 20, button) + k_settle; }
std::string open_sizes(const char* button) { return click(280, 20, button) + k_settle; }
std::string open_vectors(const char* button) { return click(400, 20, button) + k_settle; }

}  // namespace text

}  // namespace e2e
