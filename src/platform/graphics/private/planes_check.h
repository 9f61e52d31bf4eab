// A kernel's row walkers held to a plain pixel-by-pixel store and put, on random rectangles
// biased to the awkward ones. The graphics tests check every native kernel with it; the page
// checks its own inside the browser (its kernel runs nowhere else), for the page's test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/private/planes.h"

namespace platform::planes {

// The stored image of the w x h rectangle at physical (left, top) of a 640x480 screen, one
// pixel at a time; pixels off the screen read as 0.
inline std::vector<uint8_t> reference_store(const uint8_t* screen, int left, int top, int w, int h) {
  int bpr = (w + 7) / 8;
  std::vector<uint8_t> image(4 + static_cast<size_t>(h) * 4 * bpr, 0);
  image[0] = static_cast<uint8_t>(w), image[1] = static_cast<uint8_t>(w >> 8);
  image[2] = static_cast<uint8_t>(h), image[3] = static_cast<uint8_t>(h >> 8);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int x = left + c, y = top + r;
      if (x < 0 || x >= k_screen_width || y < 0 || y >= k_screen_height) continue;
      uint8_t index = screen[ptrdiff_t{y} * k_screen_width + x];
      for (int p = 0; p < 4; ++p)
        if ((index >> p) & 1) image[4 + (static_cast<size_t>(r) * 4 + p) * bpr + c / 8] |= 0x80 >> (c % 8);
    }
  return image;
}

// The image put at physical (left, top) with `action`, one pixel at a time.
inline void reference_put(uint8_t* screen, const std::vector<uint8_t>& image, int left, int top, int16_t action) {
  int w = image[0] | image[1] << 8, h = image[2] | image[3] << 8, bpr = (w + 7) / 8;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      uint8_t index = 0;
      for (int p = 0; p < 4; ++p)
        index |= ((image[4 + (static_cast<size_t>(r) * 4 + p) * bpr + c / 8] >> (7 - c % 8)) & 1) << p;
      uint8_t& s = screen[ptrdiff_t{top + r} * k_screen_width + left + c];
      switch (action) {
        case _GOR: s = s | index; break;
        case _GAND: s = s & index; break;
        case _GPRESET: s = ~index & 15; break;
        case _GXOR: s = s ^ index; break;
        default: s = index;
      }
    }
}

// Random rectangles, biased to the awkward ones: odd widths, x not a multiple of 8, cut by
// every screen edge and the corners (where a block sticks out of the framebuffer), one pixel
// wide or high, and the whole screen.
struct RandomRects {
  std::mt19937 rng{1991};
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  struct Rect {
    int left, top, w, h;
  };
  Rect stored() {
    switch (pick(0, 5)) {
      case 0: return {0, 0, k_screen_width, k_screen_height};
      case 1: return {pick(-150, 700), pick(-30, 500), pick(1, 260), pick(1, 40)};          // anywhere, often cut
      case 2:  // bottom right
        return {k_screen_width - pick(1, 200), k_screen_height - pick(1, 8), pick(1, 300), pick(1, 12)};
      case 3: return {-pick(0, 140), -pick(0, 5), pick(1, 300), pick(1, 10)};               // top left
      case 4: return {pick(-700, 50), pick(0, 470), pick(600, 1400), pick(1, 10)};           // wider than the screen
      default: return {pick(0, 600), pick(0, 470), pick(1, 40), pick(1, 10)};                // small, unclipped
    }
  }
  // A place where the w x h image lies wholly on the screen, often at the bottom right.
  Rect put_place(int w, int h) {
    if (pick(0, 2) == 0) return {k_screen_width - w, k_screen_height - h, w, h};
    return {pick(0, k_screen_width - w), pick(0, k_screen_height - h), w, h};
  }
  int16_t action() {
    const int16_t actions[] = {_GPSET, _GPRESET, _GAND, _GOR, _GXOR};
    return actions[pick(0, 4)];
  }
};

// `count` random rectangles of `screen` (640x480 pixels, changed by the puts) stored by
// `store` and put back elsewhere by `put`, compared with the references byte for byte and
// pixel for pixel; the buffer's bytes past the image must stay untouched. The first
// difference, or "" when there is none.
inline std::string check_row_conversion(void (*store)(const StoreJob&), void (*put)(const PutJob&), uint8_t* screen,
                                        int count) {
  RandomRects random;
  for (int n = 0; n < count; ++n) {
    RandomRects::Rect r = random.stored();
    std::string what = std::to_string(n) + ": " + std::to_string(r.w) + "x" + std::to_string(r.h);
    std::vector<uint8_t> expected = reference_store(screen, r.left, r.top, r.w, r.h);
    std::vector<uint8_t> got(expected.size() + 64, 0xEE);
    std::copy_n(expected.begin(), 4, got.begin());
    store(StoreJob{screen, r.left, r.top, r.w, r.h, (r.w + 7) / 8, std::max(0, -r.left),
                   std::min(r.w, k_screen_width - r.left), got.data() + 4, got.data() + expected.size()});
    if (!std::equal(expected.begin(), expected.end(), got.begin()))
      return "store " + what + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " differs";
    auto untouched = [](uint8_t b) { return b == 0xEE; };
    if (!std::all_of(got.begin() + static_cast<ptrdiff_t>(expected.size()), got.end(), untouched))
      return "store " + what + " wrote past the image";
    if (r.w > k_screen_width || r.h > k_screen_height) continue;
    RandomRects::Rect at = random.put_place(r.w, r.h);
    int16_t action = random.action();
    std::vector<uint8_t> before(screen, screen + k_screen_bytes);
    reference_put(before.data(), expected, at.left, at.top, action);
    put(PutJob{screen, at.left, at.top, r.w, r.h, (r.w + 7) / 8, got.data() + 4, got.data() + expected.size(), action});
    if (!std::equal(before.begin(), before.end(), screen))
      return "put " + what + " at " + std::to_string(at.left) + "," + std::to_string(at.top) + " action " +
             std::to_string(action) + " differs";
  }
  return "";
}

}  // namespace platform::planes
