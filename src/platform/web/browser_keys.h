// Browser keydowns as PC keys: the same translation as the window's (platform/machine/keys),
// from KeyboardEvent.key and .code. Plain functions, tested natively.
#pragma once

#include <optional>
#include <string_view>

#include "platform/machine/keys.h"
#include "platform/present/replay_player.h"

namespace platform::web {

// A keydown as the browser reports it: KeyboardEvent.key ("a", "A", "Escape", "F1", "ArrowUp"),
// KeyboardEvent.code (the physical key: "KeyA", "Digit1", "Numpad8"), the modifiers, and
// whether the key repeats.
struct BrowserKey {
  std::string_view key, code;
  bool shift = false, ctrl = false, alt = false, altgraph = false;
  bool repeat = false;
};

enum class PageHotkey { none, toggle_fullscreen };

// Alt+Enter toggles fullscreen, as in the window.
PageHotkey hotkey_for(const BrowserKey& k);
// The PC key that a browser key is, when it is one of the named (non-character) keys. The
// keypad's keys with Num Lock off arrive as the cursor keys they are.
std::optional<NamedKey> named_key_for(const BrowserKey& k);
KeyModifiers modifiers_for(const BrowserKey& k);
// The letter or digit of a key pressed with Ctrl or Alt, from the physical key ("KeyA" is 'a',
// 'A' with Shift); nothing for AltGr, whose characters come as the key's text.
std::optional<char> control_character_for(const BrowserKey& k);
// The printable ASCII character a key types without Ctrl or Alt (or with AltGr), if any.
std::optional<char> typed_character_for(const BrowserKey& k);
// A key while the page plays a replay: the window's replay keys (Space, the arrows, Home, End,
// + or =, -, Esc; a held Space does not repeat), nothing for the others.
std::optional<present::ReplayKey> replay_key_for(const BrowserKey& k);

}  // namespace platform::web
