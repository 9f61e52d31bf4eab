// The replay's window: real time drives the making's time at the chosen speed; each frame the
// replay is moved to where that time has got and its screen presented, with the bar over it.
#include "platform/sdl/replay_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/machine/machine.h"
#include "platform/session/replay.h"
#include "platform/sdl/window.h"

namespace platform {

namespace {

// The speeds, slowest first: + and - step through them.
constexpr std::array<double, 9> k_speeds = {0.25, 0.5, 1, 2, 4, 8, 16, 32, 64};
constexpr size_t k_normal_speed = 2;
constexpr uint64_t k_step_ns = 1000000000ULL;  // what Left and Right step by

std::string clock_text(uint64_t ns) {
  const uint64_t s = ns / 1000000000ULL;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                  static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                  static_cast<unsigned long long>(s % 60));
  }
  return text;
}

std::string speed_text(double speed) {
  if (speed == 0.25) return "1/4x";
  if (speed == 0.5) return "1/2x";
  return std::to_string(static_cast<int>(speed)) + "x";
}

struct Player {
  Replay& replay;
  double at_ns = 0.0;  // the making's time it plays at
  size_t speed = k_normal_speed;
  bool paused = false;
  bool closed = false;

  uint64_t target() const { return static_cast<uint64_t>(std::clamp(at_ns, 0.0, static_cast<double>(replay.length_ns()))); }

  void step(double ns) {
    at_ns = std::clamp(at_ns + ns, 0.0, static_cast<double>(replay.length_ns()));
  }

  void key(const SDL_KeyboardEvent& k, sdl::Window& w) {
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    switch (k.keysym.sym) {
      case SDLK_SPACE:
        if (k.repeat != 0) break;
        // At the end, Space plays it again from the start.
        if (paused && target() >= replay.length_ns()) at_ns = 0.0;
        paused = !paused;
        break;
      case SDLK_LEFT: step(-static_cast<double>(k_step_ns)); break;
      case SDLK_RIGHT: step(static_cast<double>(k_step_ns)); break;
      case SDLK_HOME: at_ns = 0.0; break;
      case SDLK_END: at_ns = static_cast<double>(replay.length_ns()); break;
      case SDLK_PLUS:
      case SDLK_EQUALS:
      case SDLK_KP_PLUS:
        if (speed + 1 < k_speeds.size()) ++speed;
        break;
      case SDLK_MINUS:
      case SDLK_KP_MINUS:
        if (speed > 0) --speed;
        break;
      case SDLK_ESCAPE: closed = true; break;
      case SDLK_RETURN:
        if (alt && k.repeat == 0) sdl::toggle_fullscreen(w);
        break;
      default: break;
    }
  }

  present::ReplayBar bar() const {
    present::ReplayBar b;
    const uint64_t length = replay.length_ns();
    const uint64_t at = std::min(replay.position_ns(), length);
    b.fraction = length == 0 ? 1.0 : static_cast<double>(at) / static_cast<double>(length);
    b.text = "Replay " + clock_text(at) + " / " + clock_text(length) + "  " + speed_text(k_speeds[speed]) +
             (paused ? "  paused" : "") + "   (Space, Left/Right, +/-, Esc)";
    return b;
  }
};

}  // namespace

bool play_replay_window(Replay& replay, const ReplayWindowOptions& options) {
  sdl::Window w;
  w.scaling = options.scaling;
  if (!sdl::open_window(w, options.scale, options.fullscreen)) {
    SDL_Quit();
    return false;
  }
  SDL_SetWindowTitle(w.window, ("Quorlith - replay of " + options.name).c_str());
  Player player{replay};
  uint64_t last_ticks = SDL_GetTicks64();
  uint64_t shown = UINT64_MAX;
  while (!player.closed) {
    SDL_Event event;
    // A frame's time, less when keys come.
    if (SDL_WaitEventTimeout(&event, 1000 / 60)) {
      do {
        if (event.type == SDL_QUIT) player.closed = true;
        if (event.type == SDL_KEYDOWN) player.key(event.key, w);
        if (event.type == SDL_WINDOWEVENT) w.presented.reset();
      } while (SDL_PollEvent(&event));
    }
    const uint64_t ticks = SDL_GetTicks64();
    if (!player.paused) {
      player.step(static_cast<double>(ticks - last_ticks) * 1e6 * k_speeds[player.speed]);
      // It stands still at the end, on the saved picture.
      if (player.target() >= replay.length_ns()) player.paused = true;
    }
    last_ticks = ticks;
    if (player.target() != shown) {
      replay.seek(player.target());
      shown = player.target();
      // Another run, or a moment put back, may hold the same generation of another screen.
      w.presented.reset();
    }
    present::overlay_show_bar(w.overlay, player.bar());
    if (sdl::needs_present(w, replay.machine())) sdl::present(w, replay.machine());
  }
  sdl::close_window(w);
  SDL_Quit();
  return true;
}

}  // namespace platform
