// Whether the desktop has a window manager that makes windows fullscreen when asked.
#pragma once

struct SDL_Window;

namespace platform::sdl {

// False only where it can be known that nobody will act on a fullscreen request: an X display
// with no window manager running, or one that does not do fullscreen. SDL then reports the
// window as covering the display while it keeps its old size, so the caller covers the display
// itself. True everywhere else.
bool window_manager_does_fullscreen(SDL_Window* window);

}  // namespace platform::sdl
