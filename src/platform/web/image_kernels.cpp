// The page's image kernels checked and timed inside the browser, for the page's test (the
// page's own kernel runs nowhere else): each against the pixel-by-pixel reference, as the
// graphics tests check the native ones, and the whole-screen store and XOR put, as make bench
// times them. They use a screen of their own, never the program's.
#include <emscripten.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/private/planes.h"
#include "platform/graphics/private/planes_check.h"

namespace {

namespace planes = platform::planes;

std::string g_answer;

// A screen of random indices, the same every time.
std::vector<uint8_t> random_screen() {
  std::vector<uint8_t> screen(planes::k_screen_bytes);
  std::mt19937 rng(7);
  for (uint8_t& p : screen) p = static_cast<uint8_t>(rng() & 15);
  return screen;
}

// Kernel `which` of the list, or null past its end or where this browser cannot run it.
const planes::RowConversion* kernel(int which) {
  std::span<const planes::RowConversion> list = planes::row_conversions();
  if (which < 0 || static_cast<size_t>(which) >= list.size() || !list[which].supported) return nullptr;
  return &list[which];
}

}  // namespace

extern "C" {

// The kernels' names, comma-separated in the list's order, then after a colon the one the
// library uses.
EMSCRIPTEN_KEEPALIVE const char* web_image_kernels() {
  g_answer.clear();
  for (const planes::RowConversion& k : planes::row_conversions())
    g_answer += std::string(g_answer.empty() ? "" : ",") + k.name;
  g_answer += std::string(":") + planes::chosen_row_conversion().name;
  return g_answer.c_str();
}

// Kernel `which` against the reference on 600 random rectangles: "" when it matches, else the
// first difference.
EMSCRIPTEN_KEEPALIVE const char* web_image_kernel_check(int which) {
  const planes::RowConversion* k = kernel(which);
  if (k == nullptr) return "no such kernel";
  std::vector<uint8_t> screen = random_screen();
  g_answer = planes::check_row_conversion(k->store, k->put, screen.data(), 600);
  return g_answer.c_str();
}

// Milliseconds taken by `count` whole-screen stores (put 0) or XOR puts (put 1) of kernel
// `which`; -1 for no such kernel.
EMSCRIPTEN_KEEPALIVE double web_image_kernel_time(int which, int put, int count) {
  const planes::RowConversion* k = kernel(which);
  if (k == nullptr) return -1.0;
  static std::vector<uint8_t> screen = random_screen();
  static std::vector<uint8_t> image(4 + planes::k_screen_bytes / 2);
  constexpr int w = platform::k_screen_width, h = platform::k_screen_height;
  planes::StoreJob store{screen.data(), 0, 0, w, h, w / 8, 0, w, image.data() + 4, image.data() + image.size()};
  planes::PutJob xor_put{
      screen.data(), 0, 0, w, h, w / 8, image.data() + 4, image.data() + image.size(), platform::_GXOR};
  k->store(store);
  double start = emscripten_get_now();
  for (int i = 0; i < count; ++i) put != 0 ? k->put(xor_put) : k->store(store);
  return emscripten_get_now() - start;
}

}  // extern "C"
