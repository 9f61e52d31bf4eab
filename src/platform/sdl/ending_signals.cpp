// The thread that takes the ending signals.
#include "platform/sdl/ending_signals.h"

#include <SDL.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace platform::sdl {

namespace {

std::atomic<int> g_signal{0};

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGINT);
  return set;
}

void take_signals(sigset_t set) {
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    // The first was not enough (the program does not end): the second ends it now.
    if (g_signal.exchange(sig) != 0) std::_Exit(128 + sig);
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
}

}  // namespace

void watch_ending_signals() {
  sigset_t set = ending_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // SDL's own handlers would see nothing of them now; it is told not to install them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::thread(take_signals, set).detach();
}

int ending_signal() { return g_signal.load(std::memory_order_relaxed); }

}  // namespace platform::sdl
