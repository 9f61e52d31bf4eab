// The keyboard grab and its release key.
#include "platform/sdl/keyboard_grab.h"

#include "platform/sdl/window.h"

namespace platform::sdl {

namespace {

bool is_ctrl_or_alt(SDL_Keycode sym) {
  return sym == SDLK_LCTRL || sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT;
}

constexpr const char* k_taken =
    "The keyboard is Quorlith's while its window has the focus (Alt+F4, Alt+Tab ...): Ctrl+Alt gives it back";
constexpr const char* k_given_back = "The keyboard is the desktop's again: Ctrl+Alt takes it back";
constexpr const char* k_fullscreen = "In fullscreen the keyboard stays Quorlith's: Alt+Enter leaves fullscreen";

}  // namespace

// Ctrl down, then Alt down sets chord; letting go of either returns true once, and the second
// release returns false.
bool release_key_event(KeyboardGrab& g, bool down, SDL_Keycode sym, uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
  if (!is_ctrl_or_alt(sym)) {
    // Any other key while Ctrl or Alt is held makes it a combination, not the release key.
    if (down && (ctrl || alt || g.chord)) {
      g.spoilt = true;
      g.chord = false;
    }
    return false;
  }
  if (down) {
    // Shift, GUI or the mode key held as well keeps the pair from counting.
    if (ctrl && alt && !g.spoilt && (mod & (KMOD_SHIFT | KMOD_GUI | KMOD_MODE)) == 0) g.chord = true;
    return false;
  }
  const bool complete = g.chord;
  g.chord = false;
  if (complete) g.spoilt = true;  // the other modifier's release ends nothing more
  // Spoilt lasts until both modifiers are up: after Ctrl+Alt+F1, releasing and pressing Alt again
  // with Ctrl still held starts no chord.
  if (!ctrl && !alt) g.spoilt = false;
  return complete;
}

void update_grab(Window& w) {
  if (w.window == nullptr) return;
  // Fullscreen overrides released without changing it, so the user's choice holds again once an
  // update finds the window out of fullscreen.
  const bool want = w.grab.allowed && (!w.grab.released || is_fullscreen(w));
  if (want == w.grab.asked) return;
  SDL_SetWindowKeyboardGrab(w.window, want ? SDL_TRUE : SDL_FALSE);
  w.grab.asked = want;
}

void toggle_grab(Window& w) {
  if (!w.grab.allowed || w.window == nullptr) return;
  if (is_fullscreen(w)) {
    w.grab.message = k_fullscreen;
    return;
  }
  w.grab.released = !w.grab.released;
  // Must follow the flip of released, which it reads.
  update_grab(w);
  w.grab.message = w.grab.released ? k_given_back : k_taken;
  w.grab.announced = true;
}

void focus_gained(Window& w) {
  // With no grab asked for, announced stays false, so a later focus can still show the message.
  if (!w.grab.asked || w.grab.announced) return;
  w.grab.announced = true;
  w.grab.message = k_taken;
}

}  // namespace platform::sdl
