// The console keyboard: a queue of BIOS key bytes, read by kbhit and getch.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/machine/input_listener.h"

namespace platform {

// PC BIOS scan codes of the extended keys (the byte after the 0).
namespace scan {
inline constexpr uint8_t f1 = 0x3B, f10 = 0x44, f11 = 0x85, f12 = 0x86;
inline constexpr uint8_t shift_f1 = 0x54, ctrl_f1 = 0x5E, alt_f1 = 0x68;
inline constexpr uint8_t shift_f11 = 0x87, ctrl_f11 = 0x89, alt_f11 = 0x8B;
inline constexpr uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D, end = 0x4F,
                         down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53;
inline constexpr uint8_t ctrl_left = 0x73, ctrl_right = 0x74, ctrl_end = 0x75, ctrl_pgdn = 0x76,
                         ctrl_home = 0x77, ctrl_pgup = 0x84, ctrl_up = 0x8D, ctrl_down = 0x91,
                         ctrl_ins = 0x92, ctrl_del = 0x93;
inline constexpr uint8_t alt_home = 0x97, alt_up = 0x98, alt_pgup = 0x99, alt_left = 0x9B,
                         alt_right = 0x9D, alt_end = 0x9F, alt_down = 0xA0, alt_pgdn = 0xA1,
                         alt_ins = 0xA2, alt_del = 0xA3;
}  // namespace scan

struct Console {
  std::deque<uint8_t> bytes;  // waiting key bytes, oldest first
  InputListener* listener = nullptr;

  void push_char(uint8_t c) {
    bytes.push_back(c);
    if (listener != nullptr) listener->heard_key(c, false);
  }
  void push_extended(uint8_t scan_code) {
    bytes.push_back(0);
    bytes.push_back(scan_code);
    if (listener != nullptr) listener->heard_key(scan_code, true);
  }
};

// BIOS scan code of a letter key for its Alt form (Alt+A 0x1E ...), 0 when not a letter.
uint8_t alt_letter_scan(char letter);

}  // namespace platform
