// The keyboard grab: while the window has the focus it takes the whole keyboard, as a virtual
// machine's window does, so the window manager's Alt+F-keys and Alt+Tab reach the program. Ctrl
// and Alt pressed together and let go with no other key between (the release key, as virtual
// machines have it; the PC's keyboard gives the program no code for modifiers alone) give the
// keyboard back to the desktop, and take it again. In fullscreen it is always taken; --no-grab
// never takes it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace platform::sdl {

struct Window;

struct KeyboardGrab {
  bool allowed = true;    // false with --no-grab
  bool released = false;  // the release key gave the keyboard back (in a window)
  bool asked = false;     // what SDL was last asked for
  bool announced = false; // the first grab has been shown
  // The release key so far: Ctrl and Alt both down, with no other key since either went down.
  bool chord = false, spoilt = false;
  std::string message;    // for the backend to show, then cleared
};

// Follows a key press or release; true when it completes the release key.
bool release_key_event(KeyboardGrab& g, bool down, SDL_Keycode sym, uint16_t mod);

// Asks SDL for the grab the window should have now (SDL takes it while the window has the focus).
void update_grab(Window& w);
// The release key was used: gives the keyboard back or takes it again, and says so.
void toggle_grab(Window& w);
// The window got the focus: the first grab is announced.
void focus_gained(Window& w);

}  // namespace platform::sdl
