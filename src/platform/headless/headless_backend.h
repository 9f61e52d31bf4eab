// The headless backend: no window and no real time; the script's events drive the run.
#pragma once

#include <memory>

#include "platform/machine/backend.h"

namespace platform {

class ScriptPlayer;

// display_available false (--no-display) makes the graphics mode fail to open.
std::unique_ptr<Backend> make_headless_backend(ScriptPlayer& script, bool display_available);

}  // namespace platform
