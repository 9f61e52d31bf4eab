// The input record: events packed as variable-length numbers, and their script.
//
// Sections: packing, key names, the script.
#include "platform/capture/input_record.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/machine/backend.h"
#include "platform/machine/console.h"

namespace platform {

namespace {

// What follows an event's time step.
enum Kind : uint8_t {
  // These numbers are the kind bytes in the record, running from 1 for a move to 11 for an open.
  // Changing one would make existing records read differently. Zero is no kind, and
  // RecordReader::next() refuses it.
  k_move = 1,     // the change of x, the change of y
  k_mickeys,      // dx, dy
  k_press,        // the button
  k_release,      // the button
  k_character,    // the byte
  k_extended,     // the scan code
  k_undo,
  k_redo,
  k_note,         // its length, its bytes
  k_place,        // the change of x, the change of y
  k_open,         // nothing: the making holds the file
};

// RecordReader::next() turns a kind byte into RecordedEvent::Kind by a plain cast, so the two
// enums must keep the same numbers. A new kind has to go into both at the same place.
static_assert(static_cast<uint8_t>(RecordedEvent::Kind::open) == k_open && static_cast<uint8_t>(RecordedEvent::Kind::move) == k_move,
              "RecordedEvent's kinds are the record's own");

// ---- packing ----------------------------------------------------------------------------------

struct Reader {
  // The lenient reader, used by script_text() on the record's own bytes: where they run out it
  // returns what it has so far, or 0. RecordReader below reports such an end as damage.
  const std::vector<uint8_t>& bytes;
  size_t at = 0;

  bool done() const { return at >= bytes.size(); }
  uint64_t take_unsigned() {
    uint64_t v = 0;
    // Seven bits a byte, lowest first. The shift limit stops after ten bytes, enough for 64 bits,
    // and keeps the shift itself defined.
    for (int shift = 0; at < bytes.size() && shift < 64; shift += 7) {
      uint8_t b = bytes[at++];
      v |= uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) break;
    }
    return v;
  }
  int64_t take_signed() {
    uint64_t v = take_unsigned();
    // Undoes put_signed(): the lowest bit is the sign and the rest the size. 6 gives 3; 5 gives 2
    // with all bits flipped, which is -3.
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
};

}  // namespace

// Low seven bits first, with the top bit set on each byte that has another after it. 300 becomes
// 0xAC 0x02: its low seven bits are 0x2C, and 2 remains. Zero still takes one byte.
void InputRecord::put_unsigned(uint64_t v) {
  while (v >= 0x80) {
    bytes_.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<uint8_t>(v));
}

void InputRecord::put_signed(int64_t v) {
  // Folds the sign into the lowest bit so that small negative numbers stay short: 3 becomes 6 and
  // -3 becomes 5. Values from -64 to 63 thus fit in one byte.
  put_unsigned((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

// Writes what each event starts with, the time since the event before and the kind. The caller
// must add exactly the payload listed for that kind, as nothing marks where an event ends.
void InputRecord::begin(uint8_t kind) {
  uint64_t now = clock_.now_ns;
  // Outside an input wait the event is dated back to the last multiple of k_sync_interval_ns;
  // inside one, or with no flag given, it keeps its exact time.
  if (in_input_wait_ != nullptr && !*in_input_wait_) now -= now % k_sync_interval_ns;
  // Dating back can land before the previous event. The step is then 0 and last_ns_ stays, so
  // times in the record never run backwards.
  put_unsigned(now >= last_ns_ ? now - last_ns_ : 0);
  last_ns_ = now > last_ns_ ? now : last_ns_;
  bytes_.push_back(kind);
}

void InputRecord::heard_move(int x, int y) {
  begin(k_move);
  // Only the change is stored: going from (100, 50) to (98, 53) writes -2 and 3, as the bytes 3
  // and 6. Widening to 64 bits first keeps the difference of two distant ints from overflowing.
  put_signed(int64_t{x} - last_x_);
  put_signed(int64_t{y} - last_y_);
  last_x_ = x;
  last_y_ = y;
}

void InputRecord::heard_place(int x, int y) {
  begin(k_place);
  // Shares last_x_ and last_y_ with the moves, so a reader must add both kinds to one running
  // position, in order.
  put_signed(int64_t{x} - last_x_);
  put_signed(int64_t{y} - last_y_);
  last_x_ = x;
  last_y_ = y;
}

void InputRecord::heard_mickeys(int dx, int dy) {
  begin(k_mickeys);
  // Relative motion is stored as it comes and leaves the last position alone.
  put_signed(dx);
  put_signed(dy);
}

void InputRecord::heard_button(int button, bool down) {
  if (button != 0 && button != 1) return;  // the driver knows only these two
  begin(down ? k_press : k_release);
  put_unsigned(static_cast<uint64_t>(button));
}

void InputRecord::heard_key(uint8_t byte, bool extended) {
  begin(extended ? k_extended : k_character);
  // A raw byte, not a variable-length number: values from 128 up would otherwise take two.
  bytes_.push_back(byte);
}

void InputRecord::heard_host_key(HostKey key) {
  // Other keys return without calling begin(), so no time step is left in the record without its
  // event.
  if (key == HostKey::undo) begin(k_undo);
  if (key == HostKey::redo) begin(k_redo);
}

void InputRecord::heard_note(const std::string& text) {
  begin(k_note);
  // The length goes first, so a reader can skip the text without looking into it.
  put_unsigned(text.size());
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void InputRecord::heard_open() {
  begin(k_open);
  ++opens_;
}

// ---- reading back -----------------------------------------------------------------------------

bool RecordReader::take_unsigned(uint64_t& v) {
  v = 0;
  // Fails if the bytes end within a number or if ten bytes in a row all announce another. place_
  // has moved on by then; next() puts it back.
  for (int shift = 0; shift < 64; shift += 7) {
    if (place_.at >= bytes_.size()) return false;
    const uint8_t b = bytes_[place_.at++];
    v |= uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

bool RecordReader::take_signed(int64_t& v) {
  uint64_t u = 0;
  if (!take_unsigned(u)) return false;
  v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
  return true;
}

std::optional<RecordedEvent> RecordReader::peek() const {
  // Reads ahead on a copy, so neither the place nor the damage mark of this reader changes.
  RecordReader copy = *this;
  RecordedEvent e;
  if (!copy.next(e)) return std::nullopt;
  return e;
}

// Returns false both at the proper end and on damage; damaged_ tells them apart. Once set it
// stays, and each later call fails too. The contents of e count only when this returns true.
bool RecordReader::next(RecordedEvent& e) {
  if (place_.at >= bytes_.size() || damaged_) return false;
  // A failed event leaves the place at its first byte, with time and position as they were, so
  // everything before it remains usable.
  const Place start = place_;
  auto fail = [&] {
    damaged_ = true;
    place_ = start;
    return false;
  };
  uint64_t step = 0;
  // A time step must have a kind byte after it, and adding it must not overflow the 64-bit time.
  if (!take_unsigned(step) || place_.at >= bytes_.size() || step > UINT64_MAX - place_.t_ns) return fail();
  const uint8_t kind = bytes_[place_.at++];
  e = RecordedEvent{};
  e.t_ns = place_.t_ns + step;
  uint64_t u = 0;
  int64_t dx = 0, dy = 0;
  switch (kind) {
    case k_move:
    case k_place:
      if (!take_signed(dx) || !take_signed(dy)) return fail();
      // Positions are ints where they were heard; more is no record's.
      if (dx < INT32_MIN * 2LL || dx > INT32_MAX * 2LL || dy < INT32_MIN * 2LL || dy > INT32_MAX * 2LL) return fail();
      // The change was bounded above, before this addition, so a damaged number cannot overflow
      // the sum. If the sum is no int, fail() takes it back.
      place_.x += dx;
      place_.y += dy;
      if (place_.x < INT32_MIN || place_.x > INT32_MAX || place_.y < INT32_MIN || place_.y > INT32_MAX) return fail();
      // Moves and places come out as absolute positions, unlike the changes in the record.
      e.a = place_.x;
      e.b = place_.y;
      break;
    case k_mickeys:
      if (!take_signed(dx) || !take_signed(dy) || dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) {
        return fail();
      }
      e.a = dx;
      e.b = dy;
      break;
    case k_press:
    case k_release:
      // Just 0 and 1 are buttons, the same two that heard_button() lets in.
      if (!take_unsigned(u) || u > 1) return fail();
      e.a = static_cast<int64_t>(u);
      break;
    case k_character:
    case k_extended:
      if (place_.at >= bytes_.size()) return fail();
      e.a = bytes_[place_.at++];
      break;
    case k_undo:
    case k_redo:
    case k_open: break;
    case k_note:
      // Compared with the bytes that remain, not by adding the length to the place, which a huge
      // length could overflow.
      if (!take_unsigned(u) || u > bytes_.size() - place_.at) return fail();
      // The text is passed over; the event tells only that a note was there.
      place_.at += static_cast<size_t>(u);
      break;
    default: return fail();
  }
  e.kind = static_cast<RecordedEvent::Kind>(kind);
  // Time moves on only after the whole event has been read.
  place_.t_ns = e.t_ns;
  return true;
}

// Keeps whole events up to and including end_ns, and stops early at damage. The result is a valid
// record by itself, since each event depends only on those before it. If even the first event is
// later, it is empty.
std::vector<uint8_t> record_up_to(const std::vector<uint8_t>& bytes, uint64_t end_ns) {
  RecordReader in(bytes);
  RecordedEvent e;
  size_t end = 0;
  while (in.next(e) && e.t_ns <= end_ns) end = in.place().at;
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

// ---- key names --------------------------------------------------------------------------------

namespace {

struct KeyName {
  NamedKey key;
  std::string_view name;
};

// The script's names of the named keys.
constexpr std::array<KeyName, static_cast<size_t>(NamedKey::count_)> k_named_key_names = {{
    {NamedKey::esc, "Esc"},     {NamedKey::enter, "Enter"}, {NamedKey::backspace, "Backspace"},
    {NamedKey::tab, "Tab"},     {NamedKey::space, "Space"}, {NamedKey::f1, "F1"},
    {NamedKey::f2, "F2"},       {NamedKey::f3, "F3"},       {NamedKey::f4, "F4"},
    {NamedKey::f5, "F5"},       {NamedKey::f6, "F6"},       {NamedKey::f7, "F7"},
    {NamedKey::f8, "F8"},       {NamedKey::f9, "F9"},       {NamedKey::f10, "F10"},
    {NamedKey::f11, "F11"},     {NamedKey::f12, "F12"},     {NamedKey::up, "Up"},
    {NamedKey::down, "Down"},   {NamedKey::left, "Left"},   {NamedKey::right, "Right"},
    {NamedKey::home, "Home"},   {NamedKey::end, "End"},     {NamedKey::pgup, "PgUp"},
    {NamedKey::pgdn, "PgDn"},   {NamedKey::ins, "Ins"},     {NamedKey::del, "Del"},
}};

// Each key named in its own place: a key added to NamedKey without its name here does not build.
constexpr bool every_key_named() {
  for (size_t i = 0; i < k_named_key_names.size(); ++i) {
    // The array has one entry for each NamedKey, so an entry left out is filled with an empty name
    // and caught here, and a swapped pair fails on its index.
    if (k_named_key_names[i].key != static_cast<NamedKey>(i) || k_named_key_names[i].name.empty()) return false;
  }
  return true;
}
static_assert(every_key_named(), "each NamedKey needs its script name in k_named_key_names, in the order of NamedKey");

// The key that gives each byte, as a script line: plain bytes and the scan codes of extended
// keys. Each is made by the same functions that replaying it calls, so it gives that byte back.
struct KeyLines {
  // Indexed by character and by scan code; an empty string means that no key was found for that
  // byte.
  std::array<std::string, 256> plain, extended;

  // Takes the key's bytes (when it has any and is no host key) for the names still free.
  void offer(const Console& scratch, const std::string& line) {
    // One byte is a character; two bytes starting with 0 are an extended key. The first line
    // offered for a byte stays, so the order of the calls in make_key_lines() decides which name a
    // script shows.
    if (scratch.bytes.size() == 1) {
      std::string& slot = plain[scratch.bytes[0]];
      if (slot.empty()) slot = line;
    } else if (scratch.bytes.size() == 2 && scratch.bytes[0] == 0) {
      std::string& slot = extended[scratch.bytes[1]];
      if (slot.empty()) slot = line;
    }
  }
};

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

KeyLines make_key_lines() {
  KeyLines lines;
  // The printable characters after the space are filled in directly, before any key is offered, so
  // a letter is always written as itself.
  for (int c = 33; c <= 126; ++c) {
    const char ch = static_cast<char>(c);
    if (is_alnum(ch)) {
      lines.plain[static_cast<size_t>(c)] = std::string("key ") + ch;
    } else {
      // '#' would start a comment and '"' a quote, so the others go in quotes too.
      std::string text = (ch == '"' || ch == '\\') ? std::string("\\") + ch : std::string(1, ch);
      lines.plain[static_cast<size_t>(c)] = "type \"" + text + "\"";
    }
  }
  struct Prefix {
    const char* text;
    KeyModifiers mods;
  };
  const Prefix prefixes[] = {{"", {}}, {"Shift+", {true, false, false}}, {"Ctrl+", {false, true, false}},
                             {"Alt+", {false, false, true}}};
  for (const Prefix& p : prefixes) {
    for (const KeyName& k : k_named_key_names) {
      // A host key would act on the host when replayed and never give the program its byte, so it
      // cannot stand for one.
      if (host_key_for_named_key(k.key, p.mods) != HostKey::none) continue;
      // A fresh console for each key, so offer() sees the bytes of that key alone.
      Console scratch;
      if (push_named_key(scratch, k.key, p.mods)) lines.offer(scratch, "key " + std::string(p.text) + std::string(k.name));
    }
  }
  // Ctrl and Alt with character keys; with Shift where Ctrl alone is a host key (Ctrl+Shift+S).
  for (char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789[\\]-=")) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    struct Candidate {
      char character;
      KeyModifiers mods;
      std::string name;
    };
    // Ctrl comes before Ctrl+Shift, so the longer name is taken only when plain Ctrl was skipped
    // or gave another byte. The character is upper case with Shift, but the script name keeps the
    // small letter.
    const Candidate candidates[] = {{c, {false, true, false}, std::string("Ctrl+") + c},
                                    {upper, {true, true, false}, std::string("Ctrl+Shift+") + c},
                                    {c, {false, false, true}, std::string("Alt+") + c}};
    for (const Candidate& k : candidates) {
      if (host_key_for_character(k.character, k.mods) != HostKey::none) continue;
      Console scratch;
      if (push_character_key(scratch, k.character, k.mods)) lines.offer(scratch, "key " + k.name);
    }
  }
  return lines;
}

// ---- the script -------------------------------------------------------------------------------

constexpr uint64_t k_ns_per_s = 1000000000ULL;
// A script's single wait is at most a day.
constexpr uint64_t k_day_s = 24 * 3600;

// A wait in the largest unit that keeps it exact.
void put_wait(std::string& out, uint64_t ns) {
  // A wait of 90,000 s becomes 86400s and 3600s. A wait of exactly one day skips the loop and is
  // written below.
  for (; ns > k_day_s * k_ns_per_s; ns -= k_day_s * k_ns_per_s) out += "wait " + std::to_string(k_day_s) + "s\n";
  if (ns >= k_ns_per_s) {
    out += "wait " + std::to_string(ns / k_ns_per_s) + "s\n";
    ns %= k_ns_per_s;
  }
  if (ns == 0) return;
  // What is left is under a second and takes one line: after 1.5 s has given its "1s", this writes
  // "500ms". A zero wait writes nothing at all.
  if (ns % 1000000 == 0) out += "wait " + std::to_string(ns / 1000000) + "ms\n";
  else if (ns % 1000 == 0) out += "wait " + std::to_string(ns / 1000) + "us\n";
  else out += "wait " + std::to_string(ns) + "ns\n";
}

const char* button_name(uint64_t button) { return button == 0 ? "left" : "right"; }

}  // namespace

// Replays the record from its first byte into text, keeping its own time and position, so it can
// be called at any moment without disturbing the recording.
std::string InputRecord::script_text(int64_t seed, uint64_t end_ns, const std::vector<std::string>& header) const {
  const KeyLines keys = make_key_lines();
  std::string out = "seed " + std::to_string(seed) + "\n";
  for (const std::string& line : header) out += "# " + line + "\n";
  Reader in{bytes_};
  uint64_t t = 0;
  int64_t x = 0, y = 0;
  while (!in.done()) {
    // The wait precedes the event it belongs to. Events at the same moment have a step of 0 and
    // follow each other without a wait line.
    const uint64_t step = in.take_unsigned();
    put_wait(out, step);
    t += step;
    if (in.done()) break;
    const uint8_t kind = in.bytes[in.at++];
    switch (kind) {
      case k_move:
      case k_place:
        // The record holds changes but the script wants positions, so both kinds add to the same x
        // and y, as they did when heard.
        x += in.take_signed();
        y += in.take_signed();
        out += (kind == k_move ? "move " : "place ") + std::to_string(x) + " " + std::to_string(y) + "\n";
        break;
      case k_mickeys: {
        const int64_t dx = in.take_signed();
        const int64_t dy = in.take_signed();
        out += "mickeys " + std::to_string(dx) + " " + std::to_string(dy) + "\n";
        break;
      }
      case k_press: out += std::string("press ") + button_name(in.take_unsigned()) + "\n"; break;
      case k_release: out += std::string("release ") + button_name(in.take_unsigned()) + "\n"; break;
      case k_character:
      case k_extended: {
        // Some bytes have no key that gives them. They are written as a comment, with a leading 0
        // for a scan code, so the script still runs but shows what it lacks.
        const uint8_t byte = in.done() ? 0 : in.bytes[in.at++];
        const std::string& line = kind == k_character ? keys.plain[byte] : keys.extended[byte];
        if (!line.empty()) out += line + "\n";
        else out += "# a key no script can name: " + std::to_string(kind == k_extended ? 0 : byte) +
                    (kind == k_extended ? " " + std::to_string(byte) : std::string()) + "\n";
        break;
      }
      case k_undo: out += "key Ctrl+z\n"; break;
      case k_redo: out += "key Ctrl+y\n"; break;
      case k_open: break;  // the dropped file's note says it
      case k_note: {
        const uint64_t length = in.take_unsigned();
        std::string text;
        for (uint64_t i = 0; i < length && !in.done(); ++i) {
          const char c = static_cast<char>(in.bytes[in.at++]);
          // A line break would end the comment and let the rest of the note be read as a script
          // command.
          text += (c == '\n' || c == '\r') ? ' ' : c;
        }
        out += "# " + text + "\n";
        break;
      }
      default: break;
    }
  }
  // Time after the last event counts too: with that event at 2 s and an end at 5 s, a final "wait
  // 3s" carries the replay to the same moment.
  if (end_ns > t) put_wait(out, end_ns - t);
  return out;
}

}  // namespace platform
