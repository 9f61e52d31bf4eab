// The replay's window: real time drives the making's time at the chosen speed (the player of
// ../present/replay_player.h, which the page shares); each frame the replay is moved to where
// that time has got and its screen presented, with the bar over it.
#include "platform/sdl/replay_window.h"

#include <SDL.h>

#include <optional>

#include "platform/machine/machine.h"
#include "platform/present/replay_player.h"
#include "platform/session/replay.h"
#include "platform/sdl/window.h"

namespace platform {

namespace {

// The window's keys for watching a replay; Alt+Enter is the window's own (fullscreen).
std::optional<present::ReplayKey> replay_key(const SDL_KeyboardEvent& k) {
  using present::ReplayKey;
  switch (k.keysym.sym) {
    // A held Space would pause and play on by turns.
    case SDLK_SPACE: return k.repeat == 0 ? std::optional(ReplayKey::pause) : std::nullopt;
    case SDLK_LEFT: return ReplayKey::back;
    case SDLK_RIGHT: return ReplayKey::forward;
    case SDLK_HOME: return ReplayKey::start;
    case SDLK_END: return ReplayKey::end;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return ReplayKey::faster;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return ReplayKey::slower;
    case SDLK_ESCAPE: return ReplayKey::leave;
    default: return std::nullopt;
  }
}

void key(present::ReplayPlayer& player, const SDL_KeyboardEvent& k, sdl::Window& w) {
  if (k.keysym.sym == SDLK_RETURN && (k.keysym.mod & KMOD_ALT) != 0) {
    if (k.repeat == 0) sdl::toggle_fullscreen(w);
    return;
  }
  if (std::optional<present::ReplayKey> r = replay_key(k)) player.key(*r);
}

}  // namespace

bool play_replay_window(Replay& replay, const ReplayWindowOptions& options) {
  sdl::Window w;
  w.scaling = options.scaling;
  if (!sdl::open_window(w, options.scale, options.fullscreen)) {
    SDL_Quit();
    return false;
  }
  SDL_SetWindowTitle(w.window, ("Quorlith - replay of " + options.name).c_str());
  present::ReplayPlayer player;
  player.length_ns = replay.length_ns();
  uint64_t last_ticks = SDL_GetTicks64();
  uint64_t shown = UINT64_MAX;
  while (!player.left) {
    SDL_Event event;
    // A frame's time, less when keys come.
    if (SDL_WaitEventTimeout(&event, 1000 / 60)) {
      do {
        if (event.type == SDL_QUIT) player.left = true;
        if (event.type == SDL_KEYDOWN) key(player, event.key, w);
        if (event.type == SDL_WINDOWEVENT) w.presented.reset();
      } while (SDL_PollEvent(&event));
    }
    const uint64_t ticks = SDL_GetTicks64();
    player.advance(static_cast<double>(ticks - last_ticks) * 1e6);
    last_ticks = ticks;
    if (player.target() != shown) {
      replay.seek(player.target());
      shown = player.target();
      // Another run, or a moment put back, may hold the same generation of another screen.
      w.presented.reset();
    }
    present::overlay_show_bar(w.overlay, player.bar(replay.position_ns()));
    if (sdl::needs_present(w, replay.machine())) sdl::present(w, replay.machine());
  }
  sdl::close_window(w);
  SDL_Quit();
  return true;
}

}  // namespace platform
