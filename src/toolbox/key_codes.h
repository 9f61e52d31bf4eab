// Key codes as getkey answers them: the character of a plain key, or the BIOS scan code x 256 of
// an extended key (which the console delivers as 0 followed by the scan code).
#pragma once

#include <cstdint>

namespace toolbox::key {

constexpr uint16_t backspace = 0x08, tab = 0x09, enter = 0x0D, esc = 0x1B;

constexpr uint16_t f1 = 0x3B00, f2 = 0x3C00, f3 = 0x3D00, f4 = 0x3E00, f5 = 0x3F00,
                   f6 = 0x4000, f7 = 0x4100, f8 = 0x4200, f9 = 0x4300, f10 = 0x4400,
                   f11 = 0x8500, f12 = 0x8600;
constexpr uint16_t shift_f1 = 0x5400, shift_f2 = 0x5500, shift_f3 = 0x5600, shift_f4 = 0x5700,
                   shift_f5 = 0x5800, shift_f6 = 0x5900, shift_f7 = 0x5A00, shift_f8 = 0x5B00,
                   shift_f9 = 0x5C00, shift_f10 = 0x5D00;
constexpr uint16_t ctrl_f1 = 0x5E00, ctrl_f2 = 0x5F00, ctrl_f3 = 0x6000, ctrl_f4 = 0x6100,
                   ctrl_f5 = 0x6200, ctrl_f6 = 0x6300, ctrl_f7 = 0x6400, ctrl_f8 = 0x6500,
                   ctrl_f9 = 0x6600, ctrl_f10 = 0x6700;
constexpr uint16_t alt_f1 = 0x6800, alt_f2 = 0x6900, alt_f3 = 0x6A00, alt_f4 = 0x6B00,
                   alt_f5 = 0x6C00, alt_f6 = 0x6D00, alt_f7 = 0x6E00, alt_f8 = 0x6F00,
                   alt_f9 = 0x7000, alt_f10 = 0x7100;

constexpr uint16_t home = 0x4700, up = 0x4800, pgup = 0x4900, left = 0x4B00, right = 0x4D00,
                   end = 0x4F00, down = 0x5000, pgdn = 0x5100, ins = 0x5200, del = 0x5300;
constexpr uint16_t ctrl_left = 0x7300, ctrl_right = 0x7400;

}  // namespace toolbox::key
