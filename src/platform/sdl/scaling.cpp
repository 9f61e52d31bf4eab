// The letterbox at whole multiples or at any size, and the pointer mapping through it.
#include "platform/sdl/scaling.h"

#include <algorithm>

#include "platform/graphics/graphics.h"

namespace platform::sdl {

namespace {
// As large as fits with the screen's shape (4:3), centring left to the caller.
Letterbox fitted(int window_w, int window_h) {
  Letterbox box;
  if (static_cast<long long>(window_w) * k_screen_height < static_cast<long long>(window_h) * k_screen_width) {
    box.w = std::max(1, window_w);
    box.h = std::max(1, window_w * k_screen_height / k_screen_width);
  } else {
    box.h = std::max(1, window_h);
    box.w = std::max(1, window_h * k_screen_width / k_screen_height);
  }
  return box;
}

// The largest whole multiple that fits; below 1x, shrunk to fit.
Letterbox whole_multiple(int window_w, int window_h) {
  const int scale = std::min(window_w / k_screen_width, window_h / k_screen_height);
  if (scale < 1) return fitted(window_w, window_h);
  Letterbox box;
  box.w = k_screen_width * scale;
  box.h = k_screen_height * scale;
  return box;
}

// More than a quarter of the window would stay black around the picture.
bool leaves_much_empty(const Letterbox& box, int window_w, int window_h) {
  const long long shown = static_cast<long long>(box.w) * box.h;
  const long long window = static_cast<long long>(window_w) * window_h;
  return 4 * shown < 3 * window;
}
}  // namespace

Letterbox letterbox_for(int window_w, int window_h, Scaling scaling) {
  Letterbox box = whole_multiple(window_w, window_h);
  if (scaling == Scaling::sharp || (scaling == Scaling::automatic && leaves_much_empty(box, window_w, window_h))) {
    box = fitted(window_w, window_h);
  }
  box.x = (window_w - box.w) / 2;
  box.y = (window_h - box.h) / 2;
  return box;
}

Drawing drawing_for(const Letterbox& box) {
  const int scale = box.w / k_screen_width;
  if (scale >= 1 && box.w == scale * k_screen_width && box.h == scale * k_screen_height) return {false, scale};
  if (box.w < k_screen_width || box.h < k_screen_height) return {true, 1};
  const int across = (box.w + k_screen_width - 1) / k_screen_width;
  const int down = (box.h + k_screen_height - 1) / k_screen_height;
  return {true, std::max(across, down)};
}

ScreenPoint window_to_screen(const Letterbox& box, int window_x, int window_y) {
  // Floor division, so that a point just left of or above the screen maps to -1, not 0.
  auto to_screen = [](int offset, int extent, int screen_extent) {
    long long scaled = static_cast<long long>(offset) * screen_extent;
    long long q = scaled / extent;
    if (scaled % extent != 0 && scaled < 0) --q;
    return static_cast<int>(q);
  };
  return {to_screen(window_x - box.x, box.w, k_screen_width),
          to_screen(window_y - box.y, box.h, k_screen_height)};
}

ScreenPoint screen_to_window(const Letterbox& box, int screen_x, int screen_y) {
  auto to_window = [](int screen, int screen_extent, int extent) {
    return static_cast<int>((2LL * screen + 1) * extent / (2LL * screen_extent));
  };
  return {box.x + to_window(screen_x, k_screen_width, box.w),
          box.y + to_window(screen_y, k_screen_height, box.h)};
}

}  // namespace platform::sdl
