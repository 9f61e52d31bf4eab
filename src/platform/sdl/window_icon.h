// The window's icon: the desktop icon at 48x48, drawn at build time (data/icon) as RGB rows.
#pragma once

namespace platform::sdl {

extern const int k_window_icon_size;
extern const unsigned char k_window_icon_rgb[];

}  // namespace platform::sdl
