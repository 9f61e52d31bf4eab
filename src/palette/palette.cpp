// The palette tables, the random colour walk and the three palette commands (F4, F5, Alt-F9).
#include "palette/palette.h"

#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"

namespace palette {

namespace {

constexpr int16_t k_top = 63;    // a 6-bit DAC channel's highest value
constexpr int16_t k_floor = 10;  // the walk's downward steps stop above this

// Raises the first of the three channels that is below the top.
void raise_first(int16_t& a, int16_t& b, int16_t& c) {
  if (a < k_top) ++a;
  else if (b < k_top) ++b;
  else if (c < k_top) ++c;
}

// Lowers the first of the three channels that is above the floor.
void lower_first(int16_t& a, int16_t& b, int16_t& c) {
  if (a > k_floor) --a;
  else if (b > k_floor) --b;
  else if (c > k_floor) --c;
}

int16_t draw(int16_t modulus) { return static_cast<int16_t>(platform::rand() % modulus); }

}  // namespace

uint32_t make_color(int16_t red, int16_t green, int16_t blue) {
  return (static_cast<uint32_t>(blue & 63) << 16) | (static_cast<uint32_t>(green & 63) << 8) |
         static_cast<uint32_t>(red & 63);
}

uint32_t get_color(int16_t& type1, int16_t& r, int16_t& g, int16_t& b) {
  int16_t red = r, green = g, blue = b;
  for (int16_t* ch : {&red, &green, &blue}) {
    if (*ch == 62) *ch = 5;
  }
  for (int16_t* ch : {&red, &green, &blue}) {
    if (*ch == 0) *ch = 62;
  }
  const int16_t kind = draw(8);
  switch (kind) {
    case 1: raise_first(red, green, blue); break;
    case 2: raise_first(green, blue, red); break;
    case 3: raise_first(blue, red, green); break;
    case 4: raise_first(blue, green, red); break;
    case 5:
      red = draw(63);
      green = draw(63);
      blue = draw(63);
      break;
    case 6: lower_first(red, green, blue); break;
    case 7: lower_first(green, blue, red); break;
    default: break;  // 0: the colour stays
  }
  r = red;
  g = green;
  b = blue;
  type1 = kind;
  return make_color(red, green, blue);
}

void remap_std_palette() { platform::_remapallpalette(c_array3.data()); }

void cycle_palette() {
  const platform::InPhase cycling(platform::Phase::cycling);
  platform::videoconfig vc{};
  platform::_getvideoconfig(&vc);
  int16_t index = 1;
  int16_t red = 20, green = 30, blue = 40;
  int16_t kind = 0;
  for (;;) {
    for (int step = 0; step < 5; ++step) {
      platform::_remappalette(index, get_color(kind, red, green, blue));
      if (platform::kbhit()) return;
    }
    // Index 0, the background, is never recoloured.
    index = index >= vc.numcolors - 1 ? 1 : static_cast<int16_t>(index + 1);
    if (platform::kbhit()) return;
  }
}

void cycle3() {
  const platform::InPhase cycling(platform::Phase::cycling);
  const auto& used = globals::core.color_used;
  bool any = false;
  for (int i = 1; i <= 15; ++i) any = any || used[i] != 0;
  if (!any) return;
  for (;;) {
    for (int16_t i = 1; i <= 15; ++i) {
      if (used[i] == 0) continue;
      int16_t red = 0, blue = 0, green = 0;
      break_color(state.c_array[i], red, blue, green);
      // Green and blue change places; doing it twice gives the colour back.
      const uint32_t value = make_color(red, blue, green);
      platform::_remappalette(i, value);
      state.c_array[i] = value;
      if (toolbox::getkey() == toolbox::key::esc) return;
    }
  }
}

void break_color(uint32_t cnum, int16_t& red, int16_t& blue, int16_t& green) {
  red = static_cast<int16_t>(cnum % 64);
  green = static_cast<int16_t>((cnum >> 8) % 64);
  blue = static_cast<int16_t>(cnum >> 16);
}

}  // namespace palette
