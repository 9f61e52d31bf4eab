// The framebuffer's note of which rows changed: whoever keeps a copy of the screen (undo, the
// session a save keeps) copies only the rows noted, so a write the note misses is a change lost.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace gfx_test {
namespace {

using namespace platform;

struct Case {
  const char* what;
  std::function<void()> draw;
  // The primitive notes only the rows it changed (one that notes every row it writes, as a
  // put of an image does, may note some that kept their pixels).
  bool only_changed_rows = true;
  bool changes_pixels = true;  // the palette is no part of the screen's pixels
};

class Changes : public Graphics {
 protected:
  // Stripes of every colour, a few rows each, so that a figure meets pixels of its own colour.
  void stripes() {
    for (int y = 0; y < k_screen_height; ++y) std::memset(g().fb.raw_row(y), (y / 5) % 16, k_screen_width);
  }

  // Draws and checks the note against the pixels: every row that changed is noted, and no
  // other where the primitive notes only what it changed. Answers how many rows changed.
  int draw_and_check(const Case& c, const std::string& when) {
    const std::vector<uint8_t> before(g().fb.pixels.begin(), g().fb.pixels.end());
    const uint64_t since = g().fb.changes;
    c.draw();
    int changed = 0, missed = 0, extra = 0, first_wrong = -1;
    for (int y = 0; y < k_screen_height; ++y) {
      const bool differs = std::memcmp(before.data() + static_cast<size_t>(y) * k_screen_width,
                                       std::as_const(g().fb).row(y), k_screen_width) != 0;
      const bool noted = g().fb.changed_since(y, since);
      changed += differs ? 1 : 0;
      const bool wrong = (differs && !noted) || (!differs && noted && c.only_changed_rows);
      missed += differs && !noted ? 1 : 0;
      extra += wrong && !differs ? 1 : 0;
      if (wrong && first_wrong < 0) first_wrong = y;
    }
    EXPECT_EQ(missed, 0) << c.what << ", " << when << ": rows changed and not noted, the first " << first_wrong;
    EXPECT_EQ(extra, 0) << c.what << ", " << when << ": rows noted that kept their pixels, the first " << first_wrong;
    return changed;
  }
};

TEST_F(Changes, a_write_through_each_primitive_notes_the_rows_it_changed_and_drawn_again_none) {
  static const uint8_t k_mask[8] = {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0x0F, 0x00, 0xFF};
  std::vector<std::byte> image(static_cast<size_t>(_imagesize(0, 0, 36, 22)));
  const std::vector<Case> cases = {
      {"_setpixel", [] { _setcolor(12); _setpixel(300, 200); }},
      {"a solid line", [] { _setcolor(9); _moveto(20, 30); _lineto(600, 400); }},
      {"a styled line", [] { _setcolor(9); _setlinestyle(0xF0F0); _moveto(20, 30); _lineto(600, 400); }},
      {"a vertical styled line", [] { _setcolor(4); _setlinestyle(0xCCCC); _moveto(50, 10); _lineto(50, 470); }},
      {"a rectangle's border", [] { _setcolor(3); _rectangle(_GBORDER, 100, 100, 400, 300); }},
      {"a filled rectangle", [] { _setcolor(7); _rectangle(_GFILLINTERIOR, 10, 10, 630, 120); }},
      {"a rectangle through the fill mask",
       [] { _setcolor(13); _setfillmask(k_mask); _rectangle(_GFILLINTERIOR, 3, 200, 637, 260); }},
      {"an ellipse's border", [] { _setcolor(2); _ellipse(_GBORDER, 150, 50, 500, 420); }},
      {"a styled ellipse", [] { _setcolor(2); _setlinestyle(0xFF00); _ellipse(_GBORDER, 150, 50, 500, 420); }},
      {"a filled ellipse", [] { _setcolor(11); _ellipse(_GFILLINTERIOR, 200, 100, 440, 380); }},
      {"an arc", [] { _setcolor(6); _arc(100, 100, 500, 400, 500, 250, 100, 250); }},
      {"a pie", [] { _setcolor(14); _pie(_GFILLINTERIOR, 100, 100, 500, 400, 500, 250, 100, 250); }},
      {"a masked pie",
       [] { _setcolor(14); _setfillmask(k_mask); _pie(_GFILLINTERIOR, 100, 100, 500, 400, 500, 250, 100, 400); }},
      {"a flood fill", [] { _setcolor(5); _floodfill(320, 240, 1); }},
      {"a masked flood fill", [] { _setcolor(5); _setfillmask(k_mask); _floodfill(320, 240, 1); }},
      {"text cells", [] { _settextcolor(10); _settextposition(12, 30); _outtext("Quorlith\nrows"); }},
      {"a put of an image (PSET)", [&image] { _putimage(301, 17, image, _GPSET); }, false},
      {"a put of an image (XOR)", [&image] { _putimage(5, 400, image, _GXOR); }, false},
      {"clearing the screen", [] { _clearscreen(0); }, false},
      {"a palette change", [] { _remappalette(3, 0x3F0000); }, true, false},
  };
  for (const Case& c : cases) {
    stripes();
    _setcolor(1);
    _rectangle(_GBORDER, 120, 90, 520, 390);  // a boundary for the fills
    _getimage(40, 100, 76, 122, image);
    _setlinestyle(0xFFFF);
    _setfillmask(nullptr);
    EXPECT_EQ(draw_and_check(c, "drawn once") > 0, c.changes_pixels) << c.what;
    if (c.only_changed_rows) {
      // Over itself it changes nothing, and notes nothing: the held press of a figure draws it
      // again at every pass.
      EXPECT_EQ(draw_and_check(c, "drawn again"), 0) << c.what;
    } else {
      draw_and_check(c, "drawn again");
    }
  }
}

// Lines walk their own loop, one for each major axis, stepping the pixel and its row's note
// together: lines of every octant, along the axes and diagonals, clipped at each edge, in
// several styles, over stripes that hold the line's colour in some rows already.
TEST_F(Changes, lines_of_every_direction_and_style_note_exactly_the_rows_they_changed) {
  struct End {
    int x0, y0, x1, y1;
  };
  const End ends[] = {
      {320, 240, 620, 330}, {320, 240, 410, 470}, {320, 240, 230, 470}, {320, 240, 20, 330},   // octants, y down
      {320, 240, 20, 150},  {320, 240, 230, 10},  {320, 240, 410, 10},  {320, 240, 620, 150},  // octants, y up
      {5, 200, 634, 200},   {600, 7, 600, 473},   {10, 10, 470, 470},   {630, 470, 160, 0},    // axes, diagonals
      {-300, -100, 900, 600}, {700, -40, -20, 500}, {100, 900, 200, -900}, {-5, 3, 645, 11},   // clipped
      {321, 17, 321, 17}};                                                                    // a point
  const uint16_t styles[] = {0xFFFF, 0xF0F0, 0x8001, 0x1234};
  for (const End& e : ends)
    for (uint16_t style : styles) {
      const std::string what = "line " + std::to_string(e.x0) + "," + std::to_string(e.y0) + " to " +
                               std::to_string(e.x1) + "," + std::to_string(e.y1) + " in style " + std::to_string(style);
      const Case c{what.c_str(), [&] {
                     _setcolor(9);
                     _setlinestyle(style);
                     _moveto(static_cast<int16_t>(e.x0), static_cast<int16_t>(e.y0));
                     _lineto(static_cast<int16_t>(e.x1), static_cast<int16_t>(e.y1));
                   }};
      stripes();
      const bool a_point_left_out = e.x0 == e.x1 && e.y0 == e.y1 && (style & 0x8000) == 0;
      EXPECT_EQ(draw_and_check(c, "drawn once") > 0, !a_point_left_out) << what;
      EXPECT_EQ(draw_and_check(c, "drawn again"), 0) << what;
    }
}

TEST_F(Changes, a_row_taken_to_write_is_noted_and_a_row_only_read_is_not) {
  const uint64_t since = g().fb.changes;
  (void)std::as_const(g().fb).row(10)[0];
  EXPECT_EQ(_getpixel(5, 20), 0);
  g().fb.row(30)[7] = 3;  // as the host's own writers do (a picture opened)
  for (int y = 0; y < k_screen_height; ++y) EXPECT_EQ(g().fb.changed_since(y, since), y == 30) << y;
}

}  // namespace
}  // namespace gfx_test
