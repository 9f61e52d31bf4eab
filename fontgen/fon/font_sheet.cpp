// font_sheet: draws the bundled faces with the program's own graphics library into a PNG (the
// picture in docs/fonts.png): each of the six faces at the ten size numbers, and one sample in
// each of the nine text vectors of the vector dialog.
//
// Usage: quorlith_font_sheet FONTDIR OUT.png
#include <cstdio>
#include <string>

#include "fonts/fonts.h"
#include "platform/graphics/graphics.h"
#include "platform/host/png.h"
#include "platform/machine/machine.h"

using namespace platform;

namespace {

void label(int16_t row, int16_t col, int16_t color, const char* text) {
  _settextcolor(color);
  _settextposition(row, col);
  _outtext(text);
}

void sample(int16_t x, int16_t y, int16_t vx, int16_t vy, const char* text) {
  _setgtextvector(vx, vy);
  _moveto(x, y);
  _outgtext(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorlith_font_sheet FONTDIR OUT.png\n");
    return 2;
  }
  Machine m;
  MachineBinding bind(m);
  if (_setvideomode(_MAXRESMODE) == 0) return 1;
  std::string pattern = std::string(argv[1]) + "\\*.FON";
  if (_registerfonts(pattern.c_str()) <= 0) {
    std::fprintf(stderr, "no fonts in %s\n", argv[1]);
    return 1;
  }
  const char* names[] = {"Courier", "Helv", "Tms Rmn", "Modern", "Script", "Roman"};
  const int16_t colors[] = {15, 14, 11, 10, 13, 12};
  // Six faces, sizes 1 to 10 left to right, the baselines' cells 50 pixels apart.
  for (int16_t face = 1; face <= 6; ++face) {
    int16_t top = static_cast<int16_t>(6 + (face - 1) * 50);
    label(static_cast<int16_t>(top / 16 + 1), 1, 7, names[face - 1]);
    _setcolor(colors[face - 1]);
    int16_t x = 72;
    for (int16_t size = 1; size <= 10; ++size) {
      fonts::set_font(face, size);
      _setgtextvector(1, 0);
      _moveto(x, top);
      _outgtext("Ag");
      x = static_cast<int16_t>(x + _getgtextextent("Ag") + 8);
    }
  }
  // The nine text vectors around one point; (0, 0) keeps the direction set before it.
  label(20, 1, 7, "Text vectors");
  fonts::set_font(4, 2);
  _setcolor(14);
  const int16_t vectors[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (const auto& v : vectors) {
    char text[24];
    std::snprintf(text, sizeof text, "  (%d,%d) ->", v[0], v[1]);
    sample(220, 392, v[0], v[1], text);
  }
  _setcolor(10);
  sample(470, 315, 0, -1, "");
  sample(470, 315, 0, 0, "(0,0) keeps (0,-1)");
  label(30, 1, 7, "Quorlith bundled fonts, drawn by its own library");
  return write_screenshot_png(argv[2], m.graphics) ? 0 : 1;
}
