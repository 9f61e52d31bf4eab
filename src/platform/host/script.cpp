// The scripted run: parses a script into timed events and replays them on the emulated clock.
//
// Sections: events, tokens and numbers, key names, commands, ScriptPlayer.
#include "platform/host/script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/input_file.h"
#include "platform/host/message_text.h"
#include "platform/host/png.h"
#include "platform/host/state_file.h"
#include "platform/machine/clock.h"
#include "platform/machine/keys.h"
#include "platform/machine/machine.h"

namespace platform {

// ---- events -----------------------------------------------------------------------------------

enum class EventKind : uint8_t {
  move, place, press, release, mickeys, named_key, character_key, text, screenshot, state, drop, wait_idle, close
};

// One event in 24 bytes, so that a long script costs little to hold: its text, if any, lies in
// the script's pool of texts.
struct ScriptEvent {
  uint64_t time_ns = 0;
  // move/place X Y, mickeys DX DY, press/release: a is the button; text (typed), screenshot,
  // state and drop: where the event's text starts in Script::texts, and its length; wait idle: a
  // is its place in Script::idle_waits.
  int32_t a = 0, b = 0;
  EventKind kind = EventKind::move;
  uint8_t key = 0;        // a NamedKey
  char character = 0;
  uint8_t mods = 0;       // KeyModifiers as bits: shift 1, ctrl 2, alt 4
};
static_assert(sizeof(ScriptEvent) <= 24);

struct Script {
  std::deque<ScriptEvent> events;  // in time order: the cursor never goes back
  std::string texts;               // every event's text, one after the other
  uint64_t end_ns = 0;
  std::optional<int64_t> seed;     // seed N: the time of day at power-on
  struct IdleWait {
    uint64_t timeout_ns = 0;       // the longest wait
    int line = 0;                  // where it was written, for a wait that waited in vain
  };
  std::vector<IdleWait> idle_waits;  // the wait idle lines, each an event's a
  uint64_t idle_timeouts_ns = 0;   // what the wait idle lines may add to the cursor, at most
  // Where the screenshot and state lines write: only new files, by plain name, in this directory.
  std::string output_dir = ".";
  std::map<std::string, size_t> output_names;  // each name with the line that writes it
  size_t line = 0;                 // the line being parsed
};

// Parses one line of a script into `script`; false, with the reason in `failure`, when the line
// is wrong. The one function that catches a parse failure: the page lets exceptions be caught
// only in functions its build names (EXCEPTION_CATCHING_ALLOWED in src/platform/web/CMakeLists.txt),
// so this one has a C name, which no change of signature or namespace alters, and is never
// inlined, which would move the catch into a caller the list does not name.
extern "C" [[gnu::noinline]] bool quorlith_parse_script_line(const std::string& line, Script& script,
                                                             uint64_t& cursor, std::string& failure);

namespace {

constexpr uint64_t k_ns_per_s = 1000000000ULL;
// One wait is at most a day of emulated time: more than any test or demonstration needs, and
// hours of host time already.
constexpr uint64_t k_longest_wait_ns = 24ULL * 3600 * k_ns_per_s;
constexpr uint64_t k_longest_script_ns = 100ULL * 366 * 24 * 3600 * k_ns_per_s;
// A wait idle gives up after this much emulated time unless its line names another: far longer
// than the program takes to draw anything (a remap of the whole drawing area takes about 10 s).
constexpr uint64_t k_idle_timeout_ns = 60 * k_ns_per_s;

struct ParseFailure {
  std::string message;
};

// ---- tokens and numbers -----------------------------------------------------------------------

// Splits a line into words; a word in double quotes may hold spaces (\" and \\ escape), and '#'
// outside quotes starts a comment. `is_quoted` tells which words were quoted.
void split_line(std::string_view line, std::vector<std::string>& words, std::vector<bool>& is_quoted) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#') return;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
        word += d;
      }
      if (!closed) throw ParseFailure{"missing closing quote"};
      words.push_back(word);
      is_quoted.push_back(true);
      continue;
    }
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    words.push_back(word);
    is_quoted.push_back(false);
  }
}

// The range of a position or motion: what the driver's 16-bit registers can tell apart. Beyond
// it a host pointer or a mouse report means nothing more to the program.
constexpr int k_least_coordinate = -32768, k_most_coordinate = 32767;

// A whole number in the range of a position or a motion.
int parse_coordinate(const std::string& word) {
  int value = 0;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last || value < k_least_coordinate || value > k_most_coordinate) {
    throw ParseFailure{"bad number " + quoted(word) + " (a whole number from -32768 to 32767)"};
  }
  return value;
}

// "200ms", "2s", "5t", "7us", "3ns": a whole number and its unit, together at most a day.
uint64_t parse_duration(const std::string& word) {
  size_t unit_at = word.size();
  while (unit_at > 0 && std::isalpha(static_cast<unsigned char>(word[unit_at - 1]))) --unit_at;
  std::string_view number = std::string_view(word).substr(0, unit_at);
  std::string_view unit = std::string_view(word).substr(unit_at);
  uint64_t unit_ns = 0;
  if (unit == "ms") unit_ns = 1000000ULL;
  else if (unit == "s") unit_ns = k_ns_per_s;
  else if (unit == "t") unit_ns = k_tick_ns;
  // A recorded session's waits are exact to the nanosecond.
  else if (unit == "us") unit_ns = 1000ULL;
  else if (unit == "ns") unit_ns = 1ULL;
  else if (unit.empty()) throw ParseFailure{"wait: missing unit in " + quoted(word) + " (ms, s, t, us or ns)"};
  else throw ParseFailure{"wait: unknown unit " + quoted(unit) + " in " + quoted(word) + " (ms, s, t, us or ns)"};
  if (number.empty()) throw ParseFailure{"wait: missing number in " + quoted(word)};
  uint64_t n = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && ptr == number.data() + number.size() &&
                                               n > k_longest_wait_ns / unit_ns)) {
    throw ParseFailure{"wait: " + quoted(word) + " is longer than a day"};
  }
  if (ec != std::errc() || ptr != number.data() + number.size()) {
    throw ParseFailure{"wait: bad number " + quoted(number) + " in " + quoted(word) + " (a whole number)"};
  }
  return n * unit_ns;
}

int parse_button(const std::string& word) {
  if (word == "left") return 0;
  if (word == "right") return 1;
  throw ParseFailure{"expected left or right, not " + quoted(word)};
}

// ---- key names --------------------------------------------------------------------------------

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

struct KeyName {
  std::string_view name;
  NamedKey key;
};

constexpr KeyName k_key_names[] = {
    {"Esc", NamedKey::esc},     {"Escape", NamedKey::esc},  {"Enter", NamedKey::enter},
    {"Return", NamedKey::enter}, {"Backspace", NamedKey::backspace}, {"Tab", NamedKey::tab},
    {"Space", NamedKey::space}, {"F1", NamedKey::f1},       {"F2", NamedKey::f2},
    {"F3", NamedKey::f3},       {"F4", NamedKey::f4},       {"F5", NamedKey::f5},
    {"F6", NamedKey::f6},       {"F7", NamedKey::f7},       {"F8", NamedKey::f8},
    {"F9", NamedKey::f9},       {"F10", NamedKey::f10},     {"F11", NamedKey::f11},
    {"F12", NamedKey::f12},     {"Up", NamedKey::up},       {"Down", NamedKey::down},
    {"Left", NamedKey::left},   {"Right", NamedKey::right}, {"Home", NamedKey::home},
    {"End", NamedKey::end},     {"PgUp", NamedKey::pgup},   {"PgDn", NamedKey::pgdn},
    {"Ins", NamedKey::ins},     {"Del", NamedKey::del},
};

// The US keyboard's shifted characters: Shift+a types 'A', Shift+1 types '!'.
char shifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  constexpr std::string_view plain = "`1234567890-=[]\\;',./";
  constexpr std::string_view shift = "~!@#$%^&*()_+{}|:\"<>?";
  size_t i = plain.find(c);
  return i == std::string_view::npos ? c : shift[i];
}

bool take_prefix(std::string_view& name, std::string_view prefix) {
  if (name.size() <= prefix.size() || !equals_ignoring_case(name.substr(0, prefix.size()), prefix))
    return false;
  name.remove_prefix(prefix.size());
  return true;
}

bool printable(char c) { return c >= 32 && c <= 126; }

uint8_t mod_bits(const KeyModifiers& mods) {
  return static_cast<uint8_t>((mods.shift ? 1 : 0) | (mods.ctrl ? 2 : 0) | (mods.alt ? 4 : 0));
}
KeyModifiers mods_of(uint8_t bits) { return KeyModifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}; }

// Fills the key of `event` from a name such as "a", "Ctrl+Shift+F1" or "Alt+x".
void parse_key_name(const std::string& word, ScriptEvent& event) {
  std::string_view name = word;
  KeyModifiers mods;
  for (;;) {
    if (take_prefix(name, "Shift+")) mods.shift = true;
    else if (take_prefix(name, "Ctrl+")) mods.ctrl = true;
    else if (take_prefix(name, "Alt+")) mods.alt = true;
    else break;
  }
  event.mods = mod_bits(mods);
  Console scratch;  // proves that the keyboard has a code for the combination
  if (name.size() == 1 && printable(name[0])) {
    event.kind = EventKind::character_key;
    event.character = mods.shift ? shifted(name[0]) : name[0];
    if (push_character_key(scratch, event.character, mods)) return;
    throw ParseFailure{"the keyboard has no key " + quoted(word)};
  }
  for (const KeyName& k : k_key_names) {
    if (!equals_ignoring_case(name, k.name)) continue;
    event.kind = EventKind::named_key;
    event.key = static_cast<uint8_t>(k.key);
    if (push_named_key(scratch, k.key, mods)) return;
    throw ParseFailure{"the keyboard has no key " + quoted(word)};
  }
  throw ParseFailure{"unknown key " + quoted(word)};
}

// ---- outputs ----------------------------------------------------------------------------------

// A plain name: a file in the output directory itself, never a folder above or below it, never a
// hidden one (where programs keep their settings), nothing a terminal would act on.
bool is_plain_name(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || b < 32 || b == 127) return false;
  }
  return true;
}

// The path a screenshot or state line writes, checked before anything runs: a plain name, in an
// output directory that exists, not yet taken by a file (nor a link), nor by an earlier line.
std::string output_path(Script& script, const std::string& command, const std::string& name) {
  const std::string dir = quoted(script.output_dir);
  if (!is_plain_name(name)) {
    throw ParseFailure{command + ": " + quoted(name) +
                       " is not a plain file name (a script writes only new files, by name, into its output "
                       "directory " + dir + ")"};
  }
  struct stat st {};
  if (::stat(script.output_dir.c_str(), &st) != 0) {
    throw ParseFailure{command + ": the output directory " + dir + ": " + std::strerror(errno)};
  }
  if (!S_ISDIR(st.st_mode)) {
    throw ParseFailure{command + ": the output directory " + dir + ": " + std::strerror(ENOTDIR)};
  }
  const std::string path = script.output_dir == "." ? name : script.output_dir + "/" + name;
  if (::lstat(path.c_str(), &st) == 0) {
    throw ParseFailure{command + ": " + quoted(name) +
                       (S_ISLNK(st.st_mode) ? " is a symbolic link in " + dir + " (a script never writes through one)"
                                            : " already exists in " + dir + " (a script never replaces a file)")};
  }
  if (errno != ENOENT) throw ParseFailure{command + ": " + quoted(name) + ": " + std::strerror(errno)};
  const auto [at, added] = script.output_names.emplace(name, script.line);
  if (!added) throw ParseFailure{command + ": " + quoted(name) + " is written by line " + std::to_string(at->second) + " already"};
  return path;
}

// ---- commands ---------------------------------------------------------------------------------

void expect_count(const std::vector<std::string>& words, size_t least, size_t most) {
  if (words.size() < least) throw ParseFailure{"missing argument to " + words[0]};
  if (words.size() > most) throw ParseFailure{"too many arguments to " + words[0]};
}

// Turns one line into events at the time cursor, moving the cursor on.
void parse_command(const std::vector<std::string>& words, const std::vector<bool>& is_quoted, Script& script,
                   uint64_t& cursor) {
  const std::string& command = words[0];
  ScriptEvent event;
  event.time_ns = cursor;
  auto add = [&](EventKind kind) {
    event.kind = kind;
    script.events.push_back(event);
  };
  auto add_text = [&](EventKind kind, const std::string& text) {
    event.a = static_cast<int32_t>(script.texts.size());
    event.b = static_cast<int32_t>(text.size());
    script.texts += text;
    add(kind);
  };

  if (command == "seed") {
    expect_count(words, 2, 2);
    if (!script.events.empty() || cursor != 0 || script.seed) {
      throw ParseFailure{"seed must come before every other command"};
    }
    int64_t seed = 0;
    const std::string& w = words[1];
    auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), seed);
    if (ec != std::errc() || ptr != w.data() + w.size() || w.empty() || seed < 0 || seed > k_largest_seed) {
      throw ParseFailure{"bad seed " + quoted(w) + " (0 to 1099511627776)"};
    }
    script.seed = seed;
  } else if (command == "wait" && words.size() >= 2 && words[1] == "idle" && !is_quoted[1]) {
    expect_count(words, 2, 3);
    const uint64_t timeout_ns = words.size() == 3 ? parse_duration(words[2]) : k_idle_timeout_ns;
    event.a = static_cast<int32_t>(script.idle_waits.size());
    script.idle_waits.push_back({timeout_ns, 0});
    script.idle_timeouts_ns += timeout_ns;
    if (cursor + script.idle_timeouts_ns > k_longest_script_ns) {
      throw ParseFailure{"the script runs longer than 100 years"};
    }
    add(EventKind::wait_idle);
  } else if (command == "wait") {
    expect_count(words, 2, 2);
    cursor += parse_duration(words[1]);
    // Far beyond any run, and far from where the nanosecond count would wrap.
    if (cursor + script.idle_timeouts_ns > k_longest_script_ns) {
      throw ParseFailure{"the script runs longer than 100 years"};
    }
  } else if (command == "move" || command == "mickeys" || command == "place") {
    expect_count(words, 3, 3);
    event.a = parse_coordinate(words[1]);
    event.b = parse_coordinate(words[2]);
    add(command == "move" ? EventKind::move : command == "place" ? EventKind::place : EventKind::mickeys);
  } else if (command == "press" || command == "release") {
    expect_count(words, 2, 2);
    event.a = parse_button(words[1]);
    add(command == "press" ? EventKind::press : EventKind::release);
  } else if (command == "click") {
    if (words.size() != 2) expect_count(words, 4, 4);
    int button = parse_button(words[1]);
    if (words.size() == 4) {
      event.a = parse_coordinate(words[2]);
      event.b = parse_coordinate(words[3]);
      add(EventKind::move);
    }
    event.a = button;
    add(EventKind::press);
    cursor += k_tick_ns;
    event.time_ns = cursor;
    add(EventKind::release);
  } else if (command == "key") {
    expect_count(words, 2, 2);
    if (is_quoted[1]) throw ParseFailure{"unknown key " + quoted(words[1]) + " (use type for text)"};
    parse_key_name(words[1], event);
    script.events.push_back(event);
  } else if (command == "type") {
    expect_count(words, 2, 2);
    if (!is_quoted[1]) throw ParseFailure{"type needs its text in double quotes"};
    for (char c : words[1]) {
      if (!printable(c)) throw ParseFailure{"type takes printable ASCII characters only"};
    }
    // One event for the whole text: its keys come at the same moment, one after the other.
    add_text(EventKind::text, words[1]);
  } else if (command == "screenshot" || command == "state") {
    expect_count(words, 2, 2);
    add_text(command == "screenshot" ? EventKind::screenshot : EventKind::state, output_path(script, command, words[1]));
  } else if (command == "drop") {
    expect_count(words, 2, 2);
    add_text(EventKind::drop, words[1]);
  } else if (command == "close") {
    expect_count(words, 1, 1);
    add(EventKind::close);
  } else {
    throw ParseFailure{"unknown command " + quoted(command)};
  }
}

// The script's lines one by one (without their line ends): false when there are no more.
using NextLine = std::function<bool(std::string& line)>;

// A UTF-8 byte-order mark, which some editors put at the start of a text file.
constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";

std::unique_ptr<Script> parse_script(const NextLine& next_line, const std::string& output_dir, ScriptError& error) {
  auto script = std::make_unique<Script>();
  script->output_dir = output_dir;
  uint64_t cursor = 0;
  std::string line;
  size_t number = 0;
  while (next_line(line)) {
    ++number;
    script->line = number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.starts_with(k_byte_order_mark)) line.erase(0, k_byte_order_mark.size());
    const size_t first = script->events.size();
    if (std::string failure; !quorlith_parse_script_line(line, *script, cursor, failure)) {
      error.line = static_cast<int>(std::min<size_t>(number, INT_MAX));  // a 2 GB script of empty lines
      error.message = failure;
      return nullptr;
    }
    for (size_t i = first; i < script->events.size(); ++i) {
      const ScriptEvent& e = script->events[i];
      if (e.kind == EventKind::wait_idle) {
        script->idle_waits[static_cast<size_t>(e.a)].line = static_cast<int>(std::min<size_t>(number, INT_MAX));
      }
    }
  }
  script->end_ns = cursor;
  script->output_names.clear();
  return script;
}

bool is_input(EventKind kind) {
  return kind != EventKind::screenshot && kind != EventKind::state && kind != EventKind::wait_idle;
}

// The host's keys never reach the program, here as in the window.
void type_character(Machine& m, char c, const KeyModifiers& mods) {
  if (HostKey host = host_key_for_character(c, mods); host != HostKey::none) {
    if (m.host != nullptr) m.host->host_key(m, host);
    return;
  }
  push_character_key(m.console, c, mods);
}

// Applies one event; false when it was a file that could not be written (reported at once).
bool apply_event(const ScriptEvent& e, const std::string& texts, Machine& m) {
  if (is_input(e.kind)) m.idle_watch.input_came(m.clock.now_ns);
  const bool has_text = e.kind == EventKind::text || e.kind == EventKind::screenshot || e.kind == EventKind::state ||
                        e.kind == EventKind::drop;
  const std::string text =
      has_text ? texts.substr(static_cast<size_t>(e.a), static_cast<size_t>(e.b)) : std::string();
  switch (e.kind) {
    case EventKind::move: m.mouse.host_move_to(e.a, e.b); break;
    case EventKind::place: m.mouse.host_place(e.a, e.b); break;
    case EventKind::press: m.mouse.host_button(e.a, true); break;
    case EventKind::release: m.mouse.host_button(e.a, false); break;
    case EventKind::mickeys: m.mouse.host_mickeys(e.a, e.b); break;
    case EventKind::named_key: {
      const NamedKey key = static_cast<NamedKey>(e.key);
      if (HostKey host = host_key_for_named_key(key, mods_of(e.mods)); host != HostKey::none) {
        if (m.host != nullptr) m.host->host_key(m, host);
        break;
      }
      push_named_key(m.console, key, mods_of(e.mods));
      break;
    }
    case EventKind::character_key: type_character(m, e.character, mods_of(e.mods)); break;
    case EventKind::text:
      for (char c : text) type_character(m, c, KeyModifiers{});
      break;
    case EventKind::screenshot:
      if (WriteResult r = write_screenshot_png(text, m.graphics, Replacing::never); !r) {
        report_write_failure("screenshot", text, r);
        return false;
      }
      break;
    case EventKind::state:
      if (WriteResult r = write_state_file(text, m, Replacing::never); !r) {
        report_write_failure("state file", text, r);
        return false;
      }
      break;
    case EventKind::drop:
      if (m.host != nullptr) m.host->open_file(m, text);
      break;
    case EventKind::wait_idle: break;  // the player waits (ScriptPlayer::apply_due)
    // The window closed by its user: the run ends at once, as the window's close button ends it.
    case EventKind::close: throw WindowClosed{};
  }
  return true;
}

// "60s", "300ms", "1500us", "7ns": a duration in the largest unit that gives it whole.
std::string describe_duration(uint64_t ns) {
  if (ns != 0 && ns % k_ns_per_s == 0) return std::to_string(ns / k_ns_per_s) + "s";
  if (ns != 0 && ns % 1000000 == 0) return std::to_string(ns / 1000000) + "ms";
  if (ns != 0 && ns % 1000 == 0) return std::to_string(ns / 1000) + "us";
  return std::to_string(ns) + "ns";
}

}  // namespace

extern "C" bool quorlith_parse_script_line(const std::string& line, Script& script, uint64_t& cursor,
                                           std::string& failure) {
  try {
    std::vector<std::string> words;
    std::vector<bool> is_quoted;
    split_line(line, words, is_quoted);
    if (!words.empty()) parse_command(words, is_quoted, script, cursor);
    return true;
  } catch (const ParseFailure& f) {
    failure = f.message;
    return false;
  }
}

// ---- ScriptPlayer -----------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(std::unique_ptr<Script> script) : script_(std::move(script)) {}
ScriptPlayer::~ScriptPlayer() = default;

std::unique_ptr<ScriptPlayer> ScriptPlayer::parse(const std::string& text, ScriptError& error,
                                                  const std::string& output_dir) {
  size_t at = 0;
  auto next_line = [&](std::string& line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line.assign(text, at, end - at);
    at = end + 1;
    return true;
  };
  std::unique_ptr<Script> script = parse_script(next_line, output_dir, error);
  if (!script) return nullptr;
  return std::unique_ptr<ScriptPlayer>(new ScriptPlayer(std::move(script)));
}

// The file is read as a stream, a line at a time: what is held is the events, never the text.
std::unique_ptr<ScriptPlayer> ScriptPlayer::load(const std::string& path, ScriptError& error,
                                                 const std::string& output_dir) {
  auto cannot_read = [&](const std::string& reason) {
    error.line = 0;
    error.message = "cannot read the script: " + reason;
    return nullptr;
  };
  std::string reason;
  const int fd = open_input_file(path, k_max_input_bytes, reason);
  if (fd < 0) return cannot_read(reason);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    ::close(fd);
    return cannot_read(reason);
  }
  char* buffer = nullptr;
  size_t capacity = 0;
  uint64_t read = 0;
  bool too_large = false;
  auto next_line = [&](std::string& line) {
    const ssize_t n = ::getline(&buffer, &capacity, file);
    if (n <= 0) return false;
    read += static_cast<uint64_t>(n);
    // A file that grows while it is read is held to the same limit.
    if (read > k_max_input_bytes) {
      too_large = true;
      return false;
    }
    line.assign(buffer, static_cast<size_t>(n));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return true;
  };
  std::unique_ptr<Script> script = parse_script(next_line, output_dir, error);
  const bool failed = std::ferror(file) != 0;
  const int read_error = errno;
  std::free(buffer);
  std::fclose(file);
  if (too_large) return cannot_read(too_large_reason(k_max_input_bytes, read));
  if (failed) return cannot_read(std::strerror(read_error != 0 ? read_error : EIO));
  if (!script) return nullptr;
  std::unique_ptr<ScriptPlayer> player(new ScriptPlayer(std::move(script)));
  player->source_ = escaped(path);
  return player;
}

void ScriptPlayer::apply_due(Machine& m) {
  while (next_ < script_->events.size()) {
    const ScriptEvent& e = script_->events[next_];
    const uint64_t due = e.time_ns + shift_ns_;
    if (due > m.clock.now_ns) return;
    if (e.kind == EventKind::wait_idle) {
      const uint64_t waited = m.clock.now_ns - due;
      if (!m.idle_watch.idle(m)) {
        if (waited >= script_->idle_waits[static_cast<size_t>(e.a)].timeout_ns) give_up(m, e);
        return;
      }
      // The rest of the script runs from this moment, as if a wait of this length stood here.
      shift_ns_ += waited;
      ++next_;
      continue;
    }
    ++next_;
    if (!apply_event(e, script_->texts, m)) ++write_failures_;
  }
}

void ScriptPlayer::give_up(Machine& m, const ScriptEvent& e) {
  timed_out_ = true;
  next_ = script_->events.size();
  stopped_at_ns_ = m.clock.now_ns;
  const Script::IdleWait& wait = script_->idle_waits[static_cast<size_t>(e.a)];
  const std::string where = source_.empty() ? "line " + std::to_string(wait.line) : source_ + ":" + std::to_string(wait.line);
  const std::string message = "wait idle: the program did not come to wait for input within " +
                              describe_duration(wait.timeout_ns) +
                              " of emulated time (it kept drawing, sounding or working); the rest of the script "
                              "is skipped";
  std::fprintf(stderr, "quorlith: %s: %s\n", where.c_str(), message.c_str());
  if (m.backend != nullptr) m.backend->show_message(m, "Script " + where + ": " + message);
}

std::optional<uint64_t> ScriptPlayer::next_event_ns() const {
  if (next_ >= script_->events.size()) return std::nullopt;
  return script_->events[next_].time_ns + shift_ns_;
}

uint64_t ScriptPlayer::end_ns() const {
  if (stopped_at_ns_) return *stopped_at_ns_;
  return script_->end_ns + shift_ns_;
}

std::optional<int64_t> ScriptPlayer::seed() const { return script_->seed; }

bool ScriptPlayer::exhausted() const { return next_ >= script_->events.size(); }

}  // namespace platform
