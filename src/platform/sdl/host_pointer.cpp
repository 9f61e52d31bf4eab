// Asking the window system itself where the pointer and the window are, and for the events it
// has made so far. On X this is a round trip to the server; kept in a file of its own because Xlib's headers define macros that clash
// with ordinary names.
#include "platform/sdl/host_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::sdl {

std::optional<HostPointer> query_host_pointer(SDL_Window* window) {
  if (window == nullptr) return std::nullopt;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    ::Window xwindow = info.info.x11.window;
    ::Window root = None, child = None;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, xwindow, &root, &child, &root_x, &root_y, &win_x, &win_y, &mask)) {
      return std::nullopt;
    }
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, xwindow, &root, &x, &y, &w, &h, &border, &depth)) return std::nullopt;
    HostPointer p;
    p.desktop_x = root_x;
    p.desktop_y = root_y;
    p.x = win_x;
    p.y = win_y;
    p.window_x = root_x - win_x;
    p.window_y = root_y - win_y;
    p.window_w = static_cast<int>(w);
    p.window_h = static_cast<int>(h);
    return p;
  }
#endif
  // Elsewhere SDL's idea is the best there is.
  HostPointer p;
  SDL_GetGlobalMouseState(&p.desktop_x, &p.desktop_y);
  SDL_GetWindowPosition(window, &p.window_x, &p.window_y);
  SDL_GetWindowSize(window, &p.window_w, &p.window_h);
  p.x = p.desktop_x - p.window_x;
  p.y = p.desktop_y - p.window_y;
  return p;
}

void catch_up_with_window_system(SDL_Window* window) {
  if (window == nullptr) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // The server answers only after it has sent every event it made before the request.
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XSync(info.info.x11.display, False);
  }
#endif
}

}  // namespace platform::sdl
