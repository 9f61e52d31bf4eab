// Whether OpenGL on the window's display is drawn by the CPU, told without making a context
// (making one loads the whole software rasteriser, its compiler and its shader cache: a tenth of
// a second or more at start-up).
#pragma once

struct SDL_Window;

namespace platform::sdl {

// True on an X display that offers no direct rendering (neither DRI3 nor DRI2, nor NVIDIA's own
// GLX): Mesa then draws OpenGL in software (Xvfb, VNC and remote displays). False where it cannot
// be told so (the renderer made there is asked instead).
bool display_draws_gl_on_cpu(SDL_Window* window);

}  // namespace platform::sdl
