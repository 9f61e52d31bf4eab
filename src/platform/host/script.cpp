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
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/host/message_text.h"
#include "platform/host/png.h"
#include "platform/host/state_file.h"
#include "platform/machine/clock.h"
#include "platform/machine/keys.h"
#include "platform/machine/machine.h"

namespace platform {

// ---- events -----------------------------------------------------------------------------------

enum class EventKind {
  move, place, press, release, mickeys, named_key, character_key, screenshot, state, drop, wait_idle
};

struct ScriptEvent {
  uint64_t time_ns = 0;
  EventKind kind = EventKind::move;
  int a = 0, b = 0;        // move/place X Y, mickeys DX DY, press/release: a is the button
  NamedKey key = NamedKey::esc;
  char character = 0;
  KeyModifiers mods;
  std::string path;        // screenshot, state, drop
  uint64_t timeout_ns = 0; // wait idle: the longest wait
  int line = 0;            // where it was written, for a wait idle that waited in vain
};

struct Script {
  std::vector<ScriptEvent> events;  // in time order: the cursor never goes back
  uint64_t end_ns = 0;
  std::optional<int64_t> seed;      // seed N: the time of day at power-on
  uint64_t idle_timeouts_ns = 0;    // what the wait idle lines may add to the cursor, at most
};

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
  event.mods = mods;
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
    event.key = k.key;
    if (push_named_key(scratch, k.key, mods)) return;
    throw ParseFailure{"the keyboard has no key " + quoted(word)};
  }
  throw ParseFailure{"unknown key " + quoted(word)};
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
    event.timeout_ns = words.size() == 3 ? parse_duration(words[2]) : k_idle_timeout_ns;
    script.idle_timeouts_ns += event.timeout_ns;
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
      event.character = c;
      add(EventKind::character_key);
    }
  } else if (command == "screenshot" || command == "state" || command == "drop") {
    expect_count(words, 2, 2);
    event.path = words[1];
    add(command == "screenshot" ? EventKind::screenshot : command == "state" ? EventKind::state : EventKind::drop);
  } else {
    throw ParseFailure{"unknown command " + quoted(command)};
  }
}

std::unique_ptr<Script> parse_script(const std::string& text, ScriptError& error) {
  auto script = std::make_unique<Script>();
  uint64_t cursor = 0;
  std::istringstream in(text);
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      std::vector<std::string> words;
      std::vector<bool> is_quoted;
      split_line(line, words, is_quoted);
      if (words.empty()) continue;
      const size_t first = script->events.size();
      parse_command(words, is_quoted, *script, cursor);
      for (size_t i = first; i < script->events.size(); ++i) {
        script->events[i].line = static_cast<int>(std::min<size_t>(number, INT_MAX));
      }
    } catch (const ParseFailure& failure) {
      error.line = static_cast<int>(std::min<size_t>(number, INT_MAX));  // a 2 GB script of empty lines
      error.message = failure.message;
      return nullptr;
    }
  }
  script->end_ns = cursor;
  return script;
}

bool is_input(EventKind kind) {
  return kind != EventKind::screenshot && kind != EventKind::state && kind != EventKind::wait_idle;
}

// Applies one event; false when it was a file that could not be written (reported at once).
bool apply_event(const ScriptEvent& e, Machine& m) {
  if (is_input(e.kind)) m.idle_watch.input_came(m.clock.now_ns);
  switch (e.kind) {
    case EventKind::move: m.mouse.host_move_to(e.a, e.b); break;
    case EventKind::place: m.mouse.host_place(e.a, e.b); break;
    case EventKind::press: m.mouse.host_button(e.a, true); break;
    case EventKind::release: m.mouse.host_button(e.a, false); break;
    case EventKind::mickeys: m.mouse.host_mickeys(e.a, e.b); break;
    case EventKind::named_key:
      if (HostKey host = host_key_for_named_key(e.key, e.mods); host != HostKey::none) {
        if (m.host != nullptr) m.host->host_key(m, host);
        break;
      }
      push_named_key(m.console, e.key, e.mods);
      break;
    case EventKind::character_key:
      // The host's keys never reach the program, here as in the window.
      if (HostKey host = host_key_for_character(e.character, e.mods); host != HostKey::none) {
        if (m.host != nullptr) m.host->host_key(m, host);
        break;
      }
      push_character_key(m.console, e.character, e.mods);
      break;
    case EventKind::screenshot:
      if (WriteResult r = write_screenshot_png(e.path, m.graphics); !r) {
        report_write_failure("screenshot", e.path, r);
        return false;
      }
      break;
    case EventKind::state:
      if (WriteResult r = write_state_file(e.path, m); !r) {
        report_write_failure("state file", e.path, r);
        return false;
      }
      break;
    case EventKind::drop:
      if (m.host != nullptr) m.host->open_file(m, e.path);
      break;
    case EventKind::wait_idle: break;  // the player waits (ScriptPlayer::apply_due)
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

// ---- ScriptPlayer -----------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(std::unique_ptr<Script> script) : script_(std::move(script)) {}
ScriptPlayer::~ScriptPlayer() = default;

std::unique_ptr<ScriptPlayer> ScriptPlayer::parse(const std::string& text, ScriptError& error) {
  std::unique_ptr<Script> script = parse_script(text, error);
  if (!script) return nullptr;
  return std::unique_ptr<ScriptPlayer>(new ScriptPlayer(std::move(script)));
}

std::unique_ptr<ScriptPlayer> ScriptPlayer::load(const std::string& path, ScriptError& error) {
  auto cannot_read = [&](int reason) {
    error.line = 0;
    error.message = std::string("cannot read the script: ") + std::strerror(reason);
    return nullptr;
  };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return cannot_read(errno);
  std::string text;
  char buffer[65536];
  errno = 0;
  while (size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
  const int reason = errno;  // a directory opens, and its read fails
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return cannot_read(reason != 0 ? reason : EIO);
  std::unique_ptr<ScriptPlayer> player = parse(text, error);
  if (player) player->source_ = escaped(path);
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
        if (waited >= e.timeout_ns) give_up(m, e);
        return;
      }
      // The rest of the script runs from this moment, as if a wait of this length stood here.
      shift_ns_ += waited;
      ++next_;
      continue;
    }
    ++next_;
    if (!apply_event(e, m)) ++write_failures_;
  }
}

void ScriptPlayer::give_up(Machine& m, const ScriptEvent& e) {
  timed_out_ = true;
  next_ = script_->events.size();
  stopped_at_ns_ = m.clock.now_ns;
  const std::string where = source_.empty() ? "line " + std::to_string(e.line) : source_ + ":" + std::to_string(e.line);
  const std::string message = "wait idle: the program did not come to wait for input within " +
                              describe_duration(e.timeout_ns) +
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
