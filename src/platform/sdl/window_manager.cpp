// Asking an X display whether a window manager runs that does fullscreen (the EWMH way), kept in
// a file of its own because Xlib's headers define macros that clash with ordinary names.
#include "platform/sdl/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool x_error_seen = false;
int note_x_error(Display*, XErrorEvent*) {
  x_error_seen = true;
  return 0;
}

// The window a property of type WINDOW names, or None.
::Window window_property(Display* display, ::Window of, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window result = None;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
    result = *reinterpret_cast<::Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return result;
}

bool root_supports(Display* display, ::Window root, Atom wanted) {
  Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data != nullptr) XFree(data);
  return found;
}

// A running EWMH window manager names a check window on the root, and the check window names
// itself (a window manager that has exited leaves the root's property behind, naming a window
// that no longer exists).
bool x_window_manager_does_fullscreen(Display* display) {
  ::Window root = DefaultRootWindow(display);
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  ::Window child = window_property(display, root, check);
  if (child == None) return false;
  XSync(display, False);
  x_error_seen = false;
  auto previous = XSetErrorHandler(note_x_error);
  ::Window self = window_property(display, child, check);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (x_error_seen || self != child) return false;
  return root_supports(display, root, XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}

}  // namespace
#endif

bool window_manager_does_fullscreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return x_window_manager_does_fullscreen(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return true;
}

}  // namespace platform::sdl
