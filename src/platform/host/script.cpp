// The scripted run: parses a script into timed events and replays them on the emulated clock.
//
// Sections: events, tokens and numbers, key names, commands, ScriptPlayer.
#include "platform/host/script.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/host/png.h"
#include "platform/host/state_file.h"
#include "platform/machine/clock.h"
#include "platform/machine/keys.h"
#include "platform/machine/machine.h"

namespace platform {

// ---- events -----------------------------------------------------------------------------------

enum class EventKind { move, press, release, mickeys, named_key, character_key, screenshot, state };

struct ScriptEvent {
  uint64_t time_ns = 0;
  EventKind kind = EventKind::move;
  int a = 0, b = 0;        // move X Y, mickeys DX DY, press/release: a is the button
  NamedKey key = NamedKey::esc;
  char character = 0;
  KeyModifiers mods;
  std::string path;        // screenshot, state
};

struct Script {
  std::vector<ScriptEvent> events;  // in time order: the cursor never goes back
  uint64_t end_ns = 0;
};

namespace {

constexpr uint64_t k_longest_script_ns = 100ULL * 366 * 24 * 3600 * 1000000000ULL;

struct ParseFailure {
  std::string message;
};

// ---- tokens and numbers -----------------------------------------------------------------------

// Splits a line into words; a word in double quotes may hold spaces (\" and \\ escape), and '#'
// outside quotes starts a comment. `quoted` tells which words were quoted.
void split_line(std::string_view line, std::vector<std::string>& words, std::vector<bool>& quoted) {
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
      quoted.push_back(true);
      continue;
    }
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    words.push_back(word);
    quoted.push_back(false);
  }
}

int parse_int(const std::string& word) {
  int value = 0;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last) throw ParseFailure{"bad number \"" + word + "\""};
  return value;
}

// "200ms", "2s", "5t": a non-negative whole number and its unit.
uint64_t parse_duration(const std::string& word) {
  size_t digits = 0;
  while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits]))) ++digits;
  std::string_view unit = std::string_view(word).substr(digits);
  if (digits == 0) throw ParseFailure{"bad number \"" + word + "\""};
  uint64_t n = 0;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + digits, n);
  if (ec != std::errc() || n > 1000000000ULL) throw ParseFailure{"bad number \"" + word + "\""};
  (void)ptr;
  if (unit == "ms") return n * 1000000ULL;
  if (unit == "s") return n * 1000000000ULL;
  if (unit == "t") return n * k_tick_ns;
  if (unit.empty()) throw ParseFailure{"missing unit in \"" + word + "\" (ms, s or t)"};
  throw ParseFailure{"unknown unit in \"" + word + "\" (ms, s or t)"};
}

int parse_button(const std::string& word) {
  if (word == "left") return 0;
  if (word == "right") return 1;
  throw ParseFailure{"expected left or right, not \"" + word + "\""};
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
    throw ParseFailure{"the keyboard has no key \"" + word + "\""};
  }
  for (const KeyName& k : k_key_names) {
    if (!equals_ignoring_case(name, k.name)) continue;
    event.kind = EventKind::named_key;
    event.key = k.key;
    if (push_named_key(scratch, k.key, mods)) return;
    throw ParseFailure{"the keyboard has no key \"" + word + "\""};
  }
  throw ParseFailure{"unknown key \"" + word + "\""};
}

// ---- commands ---------------------------------------------------------------------------------

void expect_count(const std::vector<std::string>& words, size_t least, size_t most) {
  if (words.size() < least) throw ParseFailure{"missing argument to " + words[0]};
  if (words.size() > most) throw ParseFailure{"too many arguments to " + words[0]};
}

// Turns one line into events at the time cursor, moving the cursor on.
void parse_command(const std::vector<std::string>& words, const std::vector<bool>& quoted, Script& script,
                   uint64_t& cursor) {
  const std::string& command = words[0];
  ScriptEvent event;
  event.time_ns = cursor;
  auto add = [&](EventKind kind) {
    event.kind = kind;
    script.events.push_back(event);
  };

  if (command == "wait") {
    expect_count(words, 2, 2);
    cursor += parse_duration(words[1]);
    // Far beyond any run, and far from where the nanosecond count would wrap.
    if (cursor > k_longest_script_ns) throw ParseFailure{"the script runs longer than 100 years"};
  } else if (command == "move" || command == "mickeys") {
    expect_count(words, 3, 3);
    event.a = parse_int(words[1]);
    event.b = parse_int(words[2]);
    add(command == "move" ? EventKind::move : EventKind::mickeys);
  } else if (command == "press" || command == "release") {
    expect_count(words, 2, 2);
    event.a = parse_button(words[1]);
    add(command == "press" ? EventKind::press : EventKind::release);
  } else if (command == "click") {
    if (words.size() != 2) expect_count(words, 4, 4);
    int button = parse_button(words[1]);
    if (words.size() == 4) {
      event.a = parse_int(words[2]);
      event.b = parse_int(words[3]);
      add(EventKind::move);
    }
    event.a = button;
    add(EventKind::press);
    cursor += k_tick_ns;
    event.time_ns = cursor;
    add(EventKind::release);
  } else if (command == "key") {
    expect_count(words, 2, 2);
    if (quoted[1]) throw ParseFailure{"unknown key \"" + words[1] + "\" (use type for text)"};
    parse_key_name(words[1], event);
    script.events.push_back(event);
  } else if (command == "type") {
    expect_count(words, 2, 2);
    if (!quoted[1]) throw ParseFailure{"type needs its text in double quotes"};
    for (char c : words[1]) {
      if (!printable(c)) throw ParseFailure{"type takes printable ASCII characters only"};
      event.character = c;
      add(EventKind::character_key);
    }
  } else if (command == "screenshot" || command == "state") {
    expect_count(words, 2, 2);
    event.path = words[1];
    add(command == "screenshot" ? EventKind::screenshot : EventKind::state);
  } else {
    throw ParseFailure{"unknown command \"" + command + "\""};
  }
}

std::unique_ptr<Script> parse_script(const std::string& text, ScriptError& error) {
  auto script = std::make_unique<Script>();
  uint64_t cursor = 0;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      std::vector<std::string> words;
      std::vector<bool> quoted;
      split_line(line, words, quoted);
      if (words.empty()) continue;
      parse_command(words, quoted, *script, cursor);
    } catch (const ParseFailure& failure) {
      error.line = number;
      error.message = failure.message;
      return nullptr;
    }
  }
  script->end_ns = cursor;
  return script;
}

void report_write_failure(const std::string& what, const std::string& path) {
  std::fprintf(stderr, "quorlith: cannot write the %s %s\n", what.c_str(), path.c_str());
}

void apply_event(const ScriptEvent& e, Machine& m) {
  switch (e.kind) {
    case EventKind::move: m.mouse.host_move_to(e.a, e.b); break;
    case EventKind::press: m.mouse.host_button(e.a, true); break;
    case EventKind::release: m.mouse.host_button(e.a, false); break;
    case EventKind::mickeys: m.mouse.host_mickeys(e.a, e.b); break;
    case EventKind::named_key: push_named_key(m.console, e.key, e.mods); break;
    case EventKind::character_key:
      // The host's keys never reach the program, here as in the window.
      if (HostKey host = host_key_for_character(e.character, e.mods); host != HostKey::none) {
        if (m.host != nullptr) m.host->host_key(m, host);
        break;
      }
      push_character_key(m.console, e.character, e.mods);
      break;
    case EventKind::screenshot:
      if (!write_screenshot_png(e.path, m.graphics)) report_write_failure("screenshot", e.path);
      break;
    case EventKind::state:
      if (!write_state_file(e.path, m)) report_write_failure("state file", e.path);
      break;
  }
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
  std::error_code ec;
  std::ifstream in;
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  std::ostringstream text;
  if (in.is_open()) text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    error.line = 0;
    error.message = "cannot read the script";
    return nullptr;
  }
  return parse(text.str(), error);
}

void ScriptPlayer::apply_due(Machine& m) {
  while (next_ < script_->events.size() && script_->events[next_].time_ns <= m.clock.now_ns) {
    apply_event(script_->events[next_++], m);
  }
}

std::optional<uint64_t> ScriptPlayer::next_event_ns() const {
  if (next_ >= script_->events.size()) return std::nullopt;
  return script_->events[next_].time_ns;
}

uint64_t ScriptPlayer::end_ns() const { return script_->end_ns; }

bool ScriptPlayer::exhausted() const { return next_ >= script_->events.size(); }

}  // namespace platform
