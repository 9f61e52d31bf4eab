// Xlib's error handler for sends to windows that are gone (see the header); kept in a file of
// its own because Xlib's headers define macros that clash with ordinary names.
#include "platform/sdl/x_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

namespace platform::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

XErrorHandler previous_handler = nullptr;

int ignore_gone_window_sends(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void ignore_sends_to_gone_windows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  previous_handler = XSetErrorHandler(ignore_gone_window_sends);
}
#else
void ignore_sends_to_gone_windows() {}
#endif

}  // namespace platform::sdl
