// The console keyboard's one piece of logic: the scan codes that Alt+letter produces.
#include "platform/machine/console.h"

#include <string_view>

namespace platform {

namespace {
// The letter keys in the order of their scan codes on the PC keyboard, row by row: the top row
// starts at 0x10 (Q), the home row at 0x1E (A), the bottom row at 0x2C (Z). Alt+letter sends
// 0 and that key's scan code.
struct LetterRow {
  std::string_view letters;
  uint8_t first_scan;
};
constexpr LetterRow k_letter_rows[] = {
    {"QWERTYUIOP", 0x10},
    {"ASDFGHJKL", 0x1E},
    {"ZXCVBNM", 0x2C},
};
}  // namespace

uint8_t alt_letter_scan(char letter) {
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (const LetterRow& row : k_letter_rows) {
    size_t i = row.letters.find(upper);
    if (i != std::string_view::npos) return static_cast<uint8_t>(row.first_scan + i);
  }
  return 0;
}

}  // namespace platform
