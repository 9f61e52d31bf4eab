// Browser keydowns as PC keys: one table for the named keys, Ctrl and Alt letters from the
// physical key, printable characters from the key's text.
#include "platform/web/browser_keys.h"

#include <array>
#include <utility>

namespace platform::web {

namespace {
// AltGr: the browser's own modifier, or Ctrl and Alt together (as Windows reports it).
bool is_altgr(const BrowserKey& k) { return k.altgraph || (k.ctrl && k.alt); }

constexpr std::array<std::pair<std::string_view, NamedKey>, 26> k_named_keys{{
    {"Escape", NamedKey::esc},    {"Enter", NamedKey::enter},   {"Backspace", NamedKey::backspace},
    {"Tab", NamedKey::tab},       {"F1", NamedKey::f1},         {"F2", NamedKey::f2},
    {"F3", NamedKey::f3},         {"F4", NamedKey::f4},         {"F5", NamedKey::f5},
    {"F6", NamedKey::f6},         {"F7", NamedKey::f7},         {"F8", NamedKey::f8},
    {"F9", NamedKey::f9},         {"F10", NamedKey::f10},       {"F11", NamedKey::f11},
    {"F12", NamedKey::f12},       {"ArrowUp", NamedKey::up},    {"ArrowDown", NamedKey::down},
    {"ArrowLeft", NamedKey::left}, {"ArrowRight", NamedKey::right}, {"Home", NamedKey::home},
    {"End", NamedKey::end},       {"PageUp", NamedKey::pgup},   {"PageDown", NamedKey::pgdn},
    {"Insert", NamedKey::ins},    {"Delete", NamedKey::del},
}};
}  // namespace

PageHotkey hotkey_for(const BrowserKey& k) {
  if (k.key == "Enter" && k.alt && !k.ctrl) return PageHotkey::toggle_fullscreen;
  return PageHotkey::none;
}

std::optional<NamedKey> named_key_for(const BrowserKey& k) {
  // A plain space is a character; only its Ctrl and Alt forms are taken from the key.
  if (k.key == " ") {
    if ((k.ctrl || k.alt) && !is_altgr(k)) return NamedKey::space;
    return std::nullopt;
  }
  for (const auto& [name, key] : k_named_keys) {
    if (k.key == name) return key;
  }
  return std::nullopt;
}

KeyModifiers modifiers_for(const BrowserKey& k) {
  KeyModifiers mods;
  mods.shift = k.shift;
  mods.ctrl = k.ctrl;
  mods.alt = k.alt;
  return mods;
}

std::optional<char> control_character_for(const BrowserKey& k) {
  if (!(k.ctrl || k.alt) || is_altgr(k)) return std::nullopt;
  if (k.code.size() == 4 && k.code.starts_with("Key") && k.code[3] >= 'A' && k.code[3] <= 'Z') {
    char c = static_cast<char>(k.code[3] - 'A' + 'a');
    if (k.shift) c = static_cast<char>(c - 'a' + 'A');
    return c;
  }
  if (k.code.size() == 6 && k.code.starts_with("Digit") && k.code[5] >= '0' && k.code[5] <= '9') return k.code[5];
  return std::nullopt;
}

std::optional<char> typed_character_for(const BrowserKey& k) {
  if ((k.ctrl || k.alt) && !is_altgr(k)) return std::nullopt;
  // The PC keyboard produces bytes: only the printable ASCII characters are passed on.
  if (k.key.size() != 1) return std::nullopt;
  const unsigned char c = static_cast<unsigned char>(k.key[0]);
  if (c < 0x20 || c >= 0x7F) return std::nullopt;
  return static_cast<char>(c);
}

std::optional<present::ReplayKey> replay_key_for(const BrowserKey& k) {
  using present::ReplayKey;
  if (k.key == " ") return k.repeat ? std::nullopt : std::optional(ReplayKey::pause);
  if (k.key == "ArrowLeft") return ReplayKey::back;
  if (k.key == "ArrowRight") return ReplayKey::forward;
  if (k.key == "Home") return ReplayKey::start;
  if (k.key == "End") return ReplayKey::end;
  if (k.key == "+" || k.key == "=") return ReplayKey::faster;
  if (k.key == "-") return ReplayKey::slower;
  if (k.key == "Escape") return ReplayKey::leave;
  return std::nullopt;
}

}  // namespace platform::web
