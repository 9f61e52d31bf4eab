// Host input: SDL events into the mouse driver and the console keyboard, and the host hotkeys
// that never reach the program.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/machine/keys.h"
#include "platform/sdl/scaling.h"

namespace platform {
struct Machine;
}

namespace platform::sdl {

struct Window;
struct PointerHold;
struct HostPointer;

// The window's own host key (the others are the host's services, HostKey).
enum class HostHotkey { none, toggle_fullscreen };

// Alt+Enter toggles fullscreen.
HostHotkey hotkey_for(SDL_Keycode sym, uint16_t mod);

// The PC key that an SDL key is, when it is one of the named (non-character) keys. The keypad
// gives cursor keys while Num Lock is off; with it on its digits come as text.
std::optional<NamedKey> named_key_for(SDL_Keycode sym, uint16_t mod);

KeyModifiers modifiers_for(uint16_t mod);

// The letter or digit that a key press gives with Ctrl or Alt held: text input does not deliver
// those combinations, so they are taken from the key itself. Nothing for AltGr (Ctrl+Alt or the
// mode key), whose characters come as text.
std::optional<char> control_character_for(SDL_Keycode sym, uint16_t mod);

// Whether text typed with these modifiers is a character for the program (not Ctrl/Alt+key).
bool text_is_character(uint16_t mod);

// When the program has put the cursor somewhere itself (start-up, Del, a driver reset), moves
// the host pointer there too while it is over the window, so the next motion does not snap back.
void follow_program_moves(Machine& m, Window& w);

// What holding the pointer on the cursor after a fullscreen switch (PointerHold) asks for, given
// where the window system has the pointer and the window now: nothing, a warp to a window pixel
// (the pointer is over the window but off the cursor's pixel), or the end of the hold (the
// pointer has moved on the desktop: the user moved the mouse).
enum class HoldStep { keep, warp, release };
struct HoldDecision {
  HoldStep step = HoldStep::keep;
  int x = 0, y = 0;  // the window pixel to warp to
};
HoldDecision next_hold_step(const PointerHold& hold, const HostPointer& now, int cursor_x, int cursor_y,
                            Scaling scaling);

// While the window system's geometry differs from SDL's after a switch, a change may come that
// SDL never reports: the backend then looks again at the held pointer every few milliseconds.
void settle_held_pointer(Machine& m, Window& w);
bool held_pointer_unsettled(const Window& w);
inline constexpr uint32_t k_unsettled_look_ms = 10;

// Handles one host event. Throws WindowClosed when the window is closed.
void handle_event(const SDL_Event& event, Machine& m, Window& w);

}  // namespace platform::sdl
