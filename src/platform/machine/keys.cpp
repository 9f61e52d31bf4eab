// Named keys and characters with modifiers, turned into the bytes the PC BIOS keyboard gives.
#include "platform/machine/keys.h"

#include <cstdint>

namespace platform {

namespace {

// What one key sends in each shift state, as the BIOS's keyboard read answers it. A code below
// 0x100 is a plain byte; k_ext | s is the extended form 0, s; k_none means the keyboard has no
// code for that combination. When several modifiers are held the BIOS looks at Alt first, then
// Ctrl, then Shift.
constexpr int k_ext = 0x100;
constexpr int k_none = -1;

struct KeyCodes {
  int plain, shift, ctrl, alt;
};

constexpr int ext(uint8_t scan_code) { return k_ext | scan_code; }

KeyCodes codes_of(NamedKey key) {
  switch (key) {
    case NamedKey::esc: return {27, 27, 27, ext(0x01)};
    case NamedKey::enter: return {13, 13, 10, ext(0x1C)};
    case NamedKey::backspace: return {8, 8, 127, ext(0x0E)};
    case NamedKey::tab: return {9, ext(0x0F), ext(0x94), ext(0xA5)};
    case NamedKey::space: return {32, 32, 32, 32};
    case NamedKey::f11: return {ext(scan::f11), ext(scan::shift_f11), ext(scan::ctrl_f11), ext(scan::alt_f11)};
    case NamedKey::f12:
      return {ext(scan::f12), ext(scan::shift_f11 + 1), ext(scan::ctrl_f11 + 1), ext(scan::alt_f11 + 1)};
    // Shift on the cursor keys gives their plain codes (the BIOS leaves selection to programs).
    case NamedKey::home: return {ext(scan::home), ext(scan::home), ext(scan::ctrl_home), ext(scan::alt_home)};
    case NamedKey::up: return {ext(scan::up), ext(scan::up), ext(scan::ctrl_up), ext(scan::alt_up)};
    case NamedKey::pgup: return {ext(scan::pgup), ext(scan::pgup), ext(scan::ctrl_pgup), ext(scan::alt_pgup)};
    case NamedKey::left: return {ext(scan::left), ext(scan::left), ext(scan::ctrl_left), ext(scan::alt_left)};
    case NamedKey::right:
      return {ext(scan::right), ext(scan::right), ext(scan::ctrl_right), ext(scan::alt_right)};
    case NamedKey::end: return {ext(scan::end), ext(scan::end), ext(scan::ctrl_end), ext(scan::alt_end)};
    case NamedKey::down: return {ext(scan::down), ext(scan::down), ext(scan::ctrl_down), ext(scan::alt_down)};
    case NamedKey::pgdn: return {ext(scan::pgdn), ext(scan::pgdn), ext(scan::ctrl_pgdn), ext(scan::alt_pgdn)};
    case NamedKey::ins: return {ext(scan::ins), ext(scan::ins), ext(scan::ctrl_ins), ext(scan::alt_ins)};
    case NamedKey::del: return {ext(scan::del), ext(scan::del), ext(scan::ctrl_del), ext(scan::alt_del)};
    case NamedKey::count_: return {k_none, k_none, k_none, k_none};
    default: break;
  }
  // F1..F10: four runs of ten consecutive scan codes.
  int i = static_cast<int>(key) - static_cast<int>(NamedKey::f1);
  return {ext(static_cast<uint8_t>(scan::f1 + i)), ext(static_cast<uint8_t>(scan::shift_f1 + i)),
          ext(static_cast<uint8_t>(scan::ctrl_f1 + i)), ext(static_cast<uint8_t>(scan::alt_f1 + i))};
}

int pick(const KeyCodes& codes, KeyModifiers mods) {
  if (mods.alt) return codes.alt;
  if (mods.ctrl) return codes.ctrl;
  if (mods.shift) return codes.shift;
  return codes.plain;
}

bool push_code(Console& console, int code) {
  if (code == k_none) return false;
  if (code & k_ext) {
    console.push_extended(static_cast<uint8_t>(code & 0xFF));
  } else {
    console.push_char(static_cast<uint8_t>(code));
  }
  return true;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Alt with a character key: letters give their key's scan code; the top row 1..9, 0, -, = gives
// 0x78..0x83.
int alt_code(char c) {
  if (is_letter(c)) return ext(alt_letter_scan(c));
  if (c >= '1' && c <= '9') return ext(static_cast<uint8_t>(0x78 + (c - '1')));
  if (c == '0') return ext(0x81);
  if (c == '-') return ext(0x82);
  if (c == '=') return ext(0x83);
  if (c == ' ') return 32;
  return k_none;
}

// Ctrl with a character key: the ASCII control codes, where the keyboard has them.
int ctrl_code(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  switch (c) {
    case '[': return 27;
    case '\\': return 28;
    case ']': return 29;
    case '6': case '^': return 30;
    case '-': case '_': return 31;
    case '2': case '@': return ext(0x03);  // NUL cannot be a plain byte: the BIOS sends 0, 3
    case ' ': return 32;
    default: return k_none;
  }
}

}  // namespace

bool push_named_key(Console& console, NamedKey key, KeyModifiers mods) {
  return push_code(console, pick(codes_of(key), mods));
}

bool push_character_key(Console& console, char c, KeyModifiers mods) {
  if (c == 0) return false;
  if (mods.alt) return push_code(console, alt_code(c));
  if (mods.ctrl) return push_code(console, ctrl_code(c));
  console.push_char(static_cast<uint8_t>(c));
  return true;
}

HostKey host_key_for_character(char c, KeyModifiers mods) {
  if (!mods.ctrl || mods.alt) return HostKey::none;
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  switch (lower) {
    case 's': return mods.shift ? HostKey::save_bare : HostKey::save;
    case 'z': return mods.shift ? HostKey::redo : HostKey::undo;
    case 'y': return mods.shift ? HostKey::none : HostKey::redo;
    default: return HostKey::none;
  }
}

HostKey host_key_for_named_key(NamedKey key, KeyModifiers mods) {
  if (!mods.ctrl) return HostKey::none;
  // X and Wayland desktops keep Ctrl+Alt+F5 for switching to a text console, so no window ever
  // sees it there: Ctrl+Shift+F5 records video too.
  if (key == NamedKey::f5 && mods.shift && !mods.alt) return HostKey::video_recording;
  if (mods.shift) return HostKey::none;
  switch (key) {
    case NamedKey::f5: return mods.alt ? HostKey::video_recording : HostKey::screenshot;
    case NamedKey::f6: return mods.alt ? HostKey::none : HostKey::sound_recording;
    case NamedKey::f7: return mods.alt ? HostKey::none : HostKey::input_record;
    case NamedKey::f8: return mods.alt ? HostKey::none : HostKey::timelapse;
    case NamedKey::f1: return mods.alt ? HostKey::none : HostKey::host_keys;
    default: return HostKey::none;
  }
}

}  // namespace platform
