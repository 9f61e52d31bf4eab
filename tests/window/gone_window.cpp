// A window closed while SDL's wake-up for it is on its way must not end the process: the X
// server answers a send to a window that is gone with BadWindow, read at SDL's shutdown. On a
// loaded machine the server may serve the close first, now and then; here it always does, as
// the window's own connection holds the server (a grab) from before the wake-up is sent until
// the connection closes, and the wake-up waits behind it on SDL's second connection. The wake-up
// is sent as an ending signal's quit sends it: an event pushed from another thread during a wait.
//
// usage: gone_window (under an X display); exit status 0 when the process survived.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/sdl/window.h"

int main() {
  platform::sdl::Window w;
  if (!platform::sdl::open_window(w, 1, false)) return 2;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w.window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    std::fprintf(stderr, "gone_window: not an X11 window\n");
    return 2;
  }
  Display* display = info.info.x11.display;
  // The window's own events first, so that the wait below has none to wake for.
  XSync(display, False);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  XGrabServer(display);
  XFlush(display);

  std::atomic<bool> waiting{false};
  std::thread pusher([&waiting] {
    while (!waiting.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  waiting.store(true);
  SDL_WaitEventTimeout(&event, 500);
  pusher.join();

  platform::sdl::close_window(w);
  SDL_Quit();
  std::puts("the process outlived its window's late wake-up");
  return 0;
}
