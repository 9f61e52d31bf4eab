// How the 640x480 screen fills the window: where it sits (the letterbox), how window pixels map
// to screen pixels and back, and how the picture is drawn at that size.
#pragma once

namespace platform::sdl {

// --scaling: whole multiples only, square pixels at any size, or the default (automatic): sharp
// when the largest whole multiple would leave more than a quarter of the window empty.
enum class Scaling { automatic, integer, sharp };

// Where the 640x480 screen sits inside the window's drawable area.
struct Letterbox {
  int x = 0, y = 0, w = 640, h = 480;
};

// Centred in the window: integer, the largest whole multiple that fits; sharp, as large as fits
// with the screen's shape. Below 1x both shrink the screen to fit, keeping its shape.
Letterbox letterbox_for(int window_w, int window_h, Scaling scaling);

// How a letterbox is drawn. A whole multiple (or 1x) is copied pixel for pixel, each screen
// pixel a square of window pixels. Any other size is blown up to the whole multiple above it
// (`prescale`), still pixel for pixel, and then smoothed down to the box: every screen pixel
// stays square and crisp, only its edges blend over less than one window pixel (a shrunken
// screen is smoothed down from 1x, so that no line drops out).
struct Drawing {
  bool smoothed = false;  // false: one pixel-for-pixel copy into the box
  int prescale = 1;       // the whole multiple the screen is blown up to before smoothing
};
Drawing drawing_for(const Letterbox& box);

struct ScreenPoint {
  int x = 0, y = 0;
};

// A window pixel as a screen pixel; points outside the screen map outside 0..639 / 0..479.
ScreenPoint window_to_screen(const Letterbox& box, int window_x, int window_y);
// The window pixel at the middle of a screen pixel.
ScreenPoint screen_to_window(const Letterbox& box, int screen_x, int screen_y);

}  // namespace platform::sdl
