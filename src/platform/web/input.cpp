// Translating the page's events: pointer and buttons to the mouse driver, keys to the console
// keyboard or the host keys that never reach the program.
#include "platform/web/input.h"

#include "platform/machine/machine.h"
#include "platform/web/page.h"

namespace platform::web {

void handle_key(const BrowserKey& k, Machine& m) {
  switch (hotkey_for(k)) {
    case PageHotkey::toggle_fullscreen:
      if (!k.repeat) qw_toggle_fullscreen();
      return;
    case PageHotkey::none:
      break;
  }
  if (std::optional<NamedKey> named = named_key_for(k)) {
    if (HostKey host = host_key_for_named_key(*named, modifiers_for(k)); host != HostKey::none) {
      // The captures switch on and off: held down, they do not repeat.
      if (m.host != nullptr && !k.repeat) m.host->host_key(m, host);
      return;
    }
    push_named_key(m.console, *named, modifiers_for(k));
  } else if (std::optional<char> c = control_character_for(k)) {
    if (HostKey host = host_key_for_character(*c, modifiers_for(k)); host != HostKey::none) {
      // Held down, undo and redo repeat; a save does not.
      if (m.host != nullptr && (!k.repeat || (host != HostKey::save && host != HostKey::save_bare))) m.host->host_key(m, host);
      return;
    }
    push_character_key(m.console, *c, modifiers_for(k));
  } else if (std::optional<char> typed = typed_character_for(k)) {
    push_character_key(m.console, *typed, KeyModifiers{});
  }
}

void handle_pointer(int x, int y, Machine& m) { m.mouse.host_move_to(x, y); }

void handle_button(int button, bool down, int x, int y, Machine& m) {
  int driver_button = button == 0 ? 0 : button == 2 ? 1 : -1;
  if (driver_button < 0) return;
  m.mouse.host_move_to(x, y);
  m.mouse.host_button(driver_button, down);
}

}  // namespace platform::web
