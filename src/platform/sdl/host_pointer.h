// Where the host pointer and the window are, as the window system has them at this moment.
#pragma once

#include <optional>

struct SDL_Window;

namespace platform::sdl {

// SDL's own idea of the window's place and size can run ahead of the window system's while a
// window manager is slow to answer a fullscreen switch (SDL reports the new size after a short
// wait), and its pointer position is the last one an event reported.
struct HostPointer {
  int desktop_x = 0, desktop_y = 0;  // the pointer on the desktop
  int x = 0, y = 0;                  // the pointer relative to the window's drawable area
  int window_x = 0, window_y = 0;    // the drawable area's top left on the desktop
  int window_w = 0, window_h = 0;    // the drawable area's size
};

// Nothing when it cannot be told (no window, or the pointer on another screen).
std::optional<HostPointer> query_host_pointer(SDL_Window* window);

// Waits until the window system has handed over every event it made for the window so far, so
// that SDL's next look finds them (on X a round trip to the server; elsewhere nothing to do).
void catch_up_with_window_system(SDL_Window* window);

}  // namespace platform::sdl
