// Asking the X server which rendering it offers; kept in a file of its own because Xlib's headers
// define macros that clash with ordinary names.
#include "platform/sdl/display_gl.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <initializer_list>

namespace platform::sdl {

bool display_draws_gl_on_cpu(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* display = info.info.x11.display;
  for (const char* direct : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, direct, &opcode, &event, &error)) return false;
  }
  return true;
#else
  (void)window;
  return false;
#endif
}

}  // namespace platform::sdl
