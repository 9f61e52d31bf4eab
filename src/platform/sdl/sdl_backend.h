// The desktop backend: an SDL2 window, its input, the speaker through SDL audio, pacing.
#pragma once

#include <functional>
#include <memory>

#include "platform/machine/backend.h"
#include "platform/sdl/scaling.h"

namespace platform {

class ScriptPlayer;

struct DesktopOptions {
  int scale = 0;               // window scale; 0 picks 2 when the display allows, else 1
  sdl::Scaling scaling = sdl::Scaling::automatic;  // how the picture fills the window
  bool fullscreen = false;
  double speed = 1.0;          // cost divisor; 0 means "max": never sleep
  ScriptPlayer* script = nullptr;  // a script replayed in the window, or none
  bool grab = true;            // take the keyboard while focused (--no-grab: never)
  // Called once when the run is being ended from outside: the window closed, an ending signal.
  std::function<void()> closed;
};

std::unique_ptr<Backend> make_desktop_backend(const DesktopOptions& options);

}  // namespace platform
