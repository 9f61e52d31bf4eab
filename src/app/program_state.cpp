// One reset for the whole program's state.
#include "app/program_state.h"

#include "app/loop.h"
#include "globals/globals.h"
#include "palette/palette.h"
#include "toolbox/getkey.h"
#include "toolbox/sound.h"

namespace app {

// Assigns fresh objects over the existing ones, so addresses taken of these globals stay valid
// while their contents go back to the member defaults.
void reset_program_state() {
  globals::core = globals::Core{};
  globals::buffers = globals::Buffers{};
  loop = Loop{};
  palette::state = palette::PaletteState{};
  toolbox::getkey_state = toolbox::GetkeyState{};
  toolbox::sound_state = toolbox::SoundState{};
}

}  // namespace app
