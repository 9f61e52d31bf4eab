// The console's Alt+letter scan codes follow the rows of the PC keyboard.
#include <gtest/gtest.h>

#include "platform/machine/console.h"

namespace {

TEST(Console, alt_letter_scan_codes_follow_the_keyboard_rows_in_either_case) {
  struct Case {
    char letter;
    uint8_t scan;
  };
  const Case cases[] = {{'q', 0x10}, {'P', 0x19}, {'a', 0x1E}, {'L', 0x26}, {'z', 0x2C},
                        {'M', 0x32}, {'x', 0x2D}, {'1', 0},    {' ', 0},    {'\0', 0}};
  for (const Case& c : cases) EXPECT_EQ(platform::alt_letter_scan(c.letter), c.scan) << c.letter;
}

}  // namespace
