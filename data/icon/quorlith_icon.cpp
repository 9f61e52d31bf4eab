// quorlith_icon: draws the desktop icon with the program's own graphics library, once for each
// size that desktops ask for, so that small sizes are drawn for their pixels, not shrunk: the
// drawing area's black with its white frame, a solid ellipse and a lined rectangle centred on one
// focus point, and the eight mirrored lines through it.
//
// Usage: quorlith_icon OUTDIR WINDOW_ICON.cpp
// writes OUTDIR/16.png ... OUTDIR/256.png, and the 48-pixel picture as a C++ table that the
// desktop backend gives its window (title bars and task switchers that do not read the desktop
// entry show it).
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/present.h"
#include "platform/machine/machine.h"

using namespace platform;

namespace {

constexpr int k_sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int k_window_icon_size = 48;

int16_t at(int size, int per_256) { return static_cast<int16_t>(size * per_256 / 256); }

// A rectangle outline `thickness` pixels wide, growing inwards.
void frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int thickness) {
  for (int16_t i = 0; i < thickness; ++i) {
    _rectangle(_GBORDER, static_cast<int16_t>(x1 + i), static_cast<int16_t>(y1 + i),
               static_cast<int16_t>(x2 - i), static_cast<int16_t>(y2 - i));
  }
}

void draw_icon(int size) {
  const int16_t last = static_cast<int16_t>(size - 1);
  const int16_t mid = static_cast<int16_t>(size / 2);
  const int line = std::max(1, size / 40);
  _setcolor(0);
  _rectangle(_GFILLINTERIOR, 0, 0, last, last);
  // The mirrored lines: four through the focus point, eight rays.
  _setcolor(9);
  const int16_t ends[4][4] = {{0, mid, last, mid}, {mid, 0, mid, last}, {0, 0, last, last}, {0, last, last, 0}};
  for (const auto& e : ends) {
    _moveto(e[0], e[1]);
    _lineto(e[2], e[3]);
  }
  _setcolor(14);
  _ellipse(_GFILLINTERIOR, at(size, 72), at(size, 72), static_cast<int16_t>(last - at(size, 72)),
           static_cast<int16_t>(last - at(size, 72)));
  _setcolor(12);
  frame(at(size, 44), at(size, 80), static_cast<int16_t>(last - at(size, 44)),
        static_cast<int16_t>(last - at(size, 80)), std::max(1, size / 32));
  _setcolor(15);
  frame(0, 0, last, last, line);
}

bool write_rgb_png(const std::string& path, int size, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint32_t p = argb[static_cast<size_t>(y) * k_screen_width + x];
      uint8_t* q = &rgb[(static_cast<size_t>(y) * size + x) * 3];
      q[0] = static_cast<uint8_t>(p >> 16);
      q[1] = static_cast<uint8_t>(p >> 8);
      q[2] = static_cast<uint8_t>(p);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "quorlith_icon: %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}

// The window icon's table: k_window_icon_size square, RGB rows.
bool write_window_icon_source(const std::string& path, int size, const std::vector<uint32_t>& argb) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    std::fprintf(stderr, "quorlith_icon: cannot write %s\n", path.c_str());
    return false;
  }
  std::fprintf(f, "// Written by quorlith_icon at build time: the window icon, %dx%d RGB.\n", size, size);
  std::fprintf(f, "#include \"platform/sdl/window_icon.h\"\n\nnamespace platform::sdl {\n\n");
  std::fprintf(f, "const int k_window_icon_size = %d;\nconst unsigned char k_window_icon_rgb[] = {", size);
  for (int y = 0; y < size; ++y) {
    std::fprintf(f, "\n ");
    for (int x = 0; x < size; ++x) {
      uint32_t p = argb[static_cast<size_t>(y) * k_screen_width + x];
      std::fprintf(f, " %u,%u,%u,", (p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu);
    }
  }
  std::fprintf(f, "\n};\n\n}  // namespace platform::sdl\n");
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorlith_icon OUTDIR WINDOW_ICON.cpp\n");
    return 2;
  }
  std::vector<uint32_t> argb(static_cast<size_t>(k_screen_width) * k_screen_height);
  for (int size : k_sizes) {
    Machine m;
    MachineBinding bind(m);
    if (_setvideomode(_MAXRESMODE) == 0) return 1;
    draw_icon(size);
    convert_frame(m.graphics.fb, m.graphics.palette, argb);
    if (!write_rgb_png(std::string(argv[1]) + "/" + std::to_string(size) + ".png", size, argb)) return 1;
    if (size == k_window_icon_size && !write_window_icon_source(argv[2], size, argb)) return 1;
  }
  return 0;
}
