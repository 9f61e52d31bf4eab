// Text along the text vector notes the framebuffer's rows it changed, as every other primitive
// of the library does (tests/graphics/changes_test.cpp): a row it misses is a change that undo
// and the session a save keeps would lose.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "font_support.h"

namespace fonts_test {
namespace {

using namespace platform;

TEST_F(FontMachine, text_notes_the_rows_it_changed_and_drawn_again_none) {
  ASSERT_GT(register_bundled(), 0);
  struct Case {
    const char* what;
    const char* font;
    xycoord vector;
    int16_t x, y;  // where it starts: the screen's edges cut some of it
  };
  const Case cases[] = {
      {"upright bitmap text", "t'helv'h42w35b", {1, 0}, 30, 200},
      {"bitmap text across the left and right edges", "t'tms rmn'h26b", {1, 0}, -13, 100},
      {"turned bitmap text", "t'courier'h12b", {0, 1}, 320, 20},
      {"stroke text", "t'modern'h50w20", {1, 0}, 40, 300},
      {"turned stroke text", "t'roman'h30w30", {1, 1}, 100, 100},
  };
  for (const Case& c : cases) {
    for (int y = 0; y < k_screen_height; ++y) std::memset(g().fb.raw_row(y), (y / 3) % 2 == 0 ? 14 : 3, k_screen_width);
    ASSERT_GE(_setfont(c.font), 0) << c.what;
    _setgtextvector(c.vector.xcoord, c.vector.ycoord);
    _setcolor(14);
    for (const char* when : {"drawn once", "drawn again"}) {
      const std::vector<uint8_t> before(g().fb.pixels.begin(), g().fb.pixels.end());
      const uint64_t since = g().fb.changes;
      _moveto(c.x, c.y);
      _outgtext("WAVE wave 1234");
      int changed = 0, wrong = 0, first_wrong = -1;
      for (int y = 0; y < k_screen_height; ++y) {
        const bool differs = std::memcmp(before.data() + static_cast<size_t>(y) * k_screen_width,
                                         std::as_const(g().fb).row(y), k_screen_width) != 0;
        changed += differs ? 1 : 0;
        if (g().fb.changed_since(y, since) == differs) continue;
        ++wrong;
        if (first_wrong < 0) first_wrong = y;
      }
      EXPECT_EQ(wrong, 0) << c.what << ", " << when << ": rows noted unchanged or changed unnoted, the first "
                          << first_wrong;
      if (std::strcmp(when, "drawn once") == 0) {
        EXPECT_GT(changed, 0) << c.what;
      } else {
        EXPECT_EQ(changed, 0) << c.what << ": over itself it changes nothing";
      }
    }
  }
}

}  // namespace
}  // namespace fonts_test
