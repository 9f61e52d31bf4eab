// Video modes, configuration, colours, palette, text cells and presentation.
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/present.h"
#include "platform/graphics/private/cell_font.h"
#include "support.h"

namespace gfx_test {
namespace {

using namespace platform;

// Drives the graphics calls on a machine that the inherited SetUp has already put into the 640 by
// 480 mode. Results are checked in the calls' return values, in the state behind g() and in
// framebuffer indices read with at(). Tests that care about opening, closing or syncing the
// display attach a local RecordingBackend to machine_ by raw pointer. They detach it before
// returning, because machine_ outlives the test body.
class Video : public Graphics {};

// A backend that records what the program asked of it and what each sync saw of the screen.
class RecordingBackend : public Backend {
 public:
  // The answer open_display gives; false makes _setvideomode fail with 0.
  bool display_ok = true;
  int opened = 0, closed = 0;
  std::vector<size_t> painted_at_sync;
  bool open_display(Machine&) override {
    ++opened;
    return display_ok;
  }
  void close_display(Machine&) override { ++closed; }
  void sync(Machine& m) override {
    size_t n = 0;
    // Adds 1 for each pixel of index 2, the colour the fill test draws with, so an entry tells how
    // much of the fill that sync could see.
    for (uint8_t p : m.graphics.fb.pixels) n += p == 2;
    painted_at_sync.push_back(n);
  }
  void wait_for_input(Machine&) override {}
};

TEST_F(Video, graphics_mode_starts_from_the_defaults) {
  // SetUp has entered this mode once already, so each setting is moved off its default to give the
  // second _setvideomode something to undo.
  _setcolor(3);
  _setvieworg(5, 5);
  _setlinestyle(0x00FF);
  const uint8_t mask[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  _setfillmask(mask);
  _remappalette(4, 0x3F);
  _settextposition(10, 10);
  _settextcolor(2);
  g().fb.row(3)[3] = 9;
  EXPECT_EQ(_setvideomode(_MAXRESMODE), 30);
  EXPECT_EQ(_getcolor(), 15);
  EXPECT_EQ(_getlinestyle(), 0xFFFF);
  EXPECT_EQ(_getfillmask(nullptr), nullptr);
  EXPECT_EQ(g().palette, k_default_palette);
  EXPECT_EQ(_gettextposition().row, 1);
  EXPECT_EQ(_gettextcolor(), 15);
  // _setvieworg answers the previous origin, so 0 here shows that the 5 set above is gone.
  EXPECT_EQ(_setvieworg(0, 0).xcoord, 0);
  EXPECT_EQ(at(3, 3), 0);
  videoconfig vc;
  _getvideoconfig(&vc);
  EXPECT_EQ(vc.numxpixels, 640);
  EXPECT_EQ(vc.numypixels, 480);
  EXPECT_EQ(vc.numtextrows, 30);
  EXPECT_EQ(vc.numtextcols, 80);
  EXPECT_EQ(vc.numcolors, 16);
}

TEST_F(Video, text_mode_keeps_the_last_screen_and_sends_text_to_the_console) {
  RecordingBackend backend;
  machine_->backend = &backend;
  // SetUp ran before this backend was attached, so the mode is entered again with it in place.
  EXPECT_EQ(_setvideomode(_MAXRESMODE), 30);
  g().fb.row(7)[7] = 12;
  std::string console;
  machine_->text_out = [&](std::string_view s) { console += s; };
  EXPECT_NE(_setvideomode(_DEFAULTMODE), 0);
  EXPECT_EQ(backend.closed, 1);
  EXPECT_EQ(at(7, 7), 12);
  _outtext("bye\n");
  EXPECT_EQ(console, "bye\n");
  EXPECT_EQ(at(0, 0), 0);
  machine_->backend = nullptr;
}

TEST_F(Video, no_display_means_no_graphics_mode) {
  RecordingBackend backend;
  backend.display_ok = false;
  machine_->backend = &backend;
  // Success would answer the number of text rows, 30; a refused display gives 0.
  EXPECT_EQ(_setvideomode(_MAXRESMODE), 0);
  EXPECT_EQ(backend.opened, 1);
  machine_->backend = nullptr;
}

TEST_F(Video, a_primitive_charges_its_time_once_after_it_is_complete) {
  RecordingBackend backend;
  machine_->backend = &backend;
  _setcolor(2);
  _rectangle(_GFILLINTERIOR, 0, 0, 639, 479);  // long enough to pass many sync intervals
  machine_->backend = nullptr;
  // Time is charged only after drawing, so a sync sees either none of the fill or all 640 * 480 =
  // 307200 pixels.
  for (size_t n : backend.painted_at_sync) EXPECT_TRUE(n == 0 || n == g().fb.pixels.size()) << n;
  ASSERT_FALSE(backend.painted_at_sync.empty());
  EXPECT_EQ(backend.painted_at_sync.back(), g().fb.pixels.size());
}

TEST_F(Video, colour_indices_outside_0_to_15_act_as_15) {
  // The values are not masked to four bits: 16 & 15 would be 0, yet 15 is expected.
  for (int16_t c : {16, -1, 255, 32767, -32768}) {
    _setcolor(c);
    EXPECT_EQ(_getcolor(), 15) << c;
    _settextcolor(c);
    EXPECT_EQ(_gettextcolor(), 15) << c;
  }
  EXPECT_EQ(_setcolor(4), 15);  // answers the previous colour
  EXPECT_EQ(_setcolor(7), 4);
  // _setpixel draws in the current colour, 7, and answers the index it replaced; off the screen
  // both pixel calls answer -1.
  EXPECT_EQ(_setpixel(1, 1), 0);
  EXPECT_EQ(_getpixel(1, 1), 7);
  EXPECT_EQ(_setpixel(-1, 1), -1);
  EXPECT_EQ(_getpixel(640, 1), -1);
}

TEST_F(Video, palette_values_are_6_bit_and_answer_the_previous_value) {
  uint64_t generation = g().palette_generation;
  // Each channel keeps its low 6 bits, so 0xFFFFFFFF is stored as 0x3F3F3F.
  EXPECT_EQ(_remappalette(3, 0xFFFFFFFF), k_default_palette[3]);
  EXPECT_EQ(g().palette[3], 0x3F3F3Fu);
  EXPECT_GT(g().palette_generation, generation);
  EXPECT_EQ(_setbkcolor(0x2A2A2A), 0u);
  EXPECT_EQ(_getbkcolor(), 0x2A2A2Au);
  EXPECT_EQ(g().palette[0], 0x2A2A2Au);
  std::array<uint32_t, 16> all{};
  // 0xC0 sets the two bits above each 6-bit channel. They are dropped on storing, so entry 9 reads
  // back as plain 9.
  for (uint32_t i = 0; i < 16; ++i) all[i] = 0xC0C0C0 | i;
  EXPECT_NE(_remapallpalette(all.data()), 0);
  EXPECT_EQ(g().palette[9], 9u);
}

TEST_F(Video, view_origin_shifts_drawing_and_converts_coordinates) {
  EXPECT_EQ(_setvieworg(369, 242).xcoord, 0);
  // View plus origin gives the physical point: -369 + 369 = 0 and -242 + 242 = 0, the top left
  // pixel.
  _setpixel(-369, -242);
  EXPECT_EQ(at(0, 0), 15);
  xycoord v = _getviewcoord(0, 0), p = _getphyscoord(1, 2);
  EXPECT_EQ(v.xcoord, -369);
  EXPECT_EQ(v.ycoord, -242);
  EXPECT_EQ(p.xcoord, 370);
  EXPECT_EQ(p.ycoord, 244);
}

TEST_F(Video, clearscreen_clears_to_index_0_and_homes_the_text) {
  fill_screen(5);
  _settextposition(4, 4);
  _clearscreen(0);
  EXPECT_EQ(pixels_of(0).size(), g().fb.pixels.size());
  EXPECT_EQ(_gettextposition().row, 1);
  EXPECT_EQ(_gettextposition().col, 1);
}

// ---- text cells -------------------------------------------------------------------------------

TEST_F(Video, text_cells_are_opaque_glyphs_in_the_text_colour) {
  // A background other than 0 shows that the cell's unlit pixels are written too.
  fill_screen(5);
  _settextcolor(12);
  _settextposition(2, 3);
  _outtext("A");
  for (int r = 0; r < 16; ++r)
    for (int i = 0; i < 8; ++i) {
      // Bit 7 of a font row is the leftmost pixel. Text positions count from 1, so row 2, column 3
      // starts at x = 2 * 8 = 16 and y = 1 * 16 = 16.
      bool on = (k_cell_font[uint8_t{'A'}][r] >> (7 - i)) & 1;
      ASSERT_EQ(at(16 + i, 16 + r), on ? 12 : 0) << i << "," << r;
    }
  EXPECT_EQ(at(15, 16), 5);
  EXPECT_EQ(at(24, 16), 5);
  EXPECT_EQ(_gettextposition().col, 4);
}

TEST_F(Video, cell_font_has_the_ascii_glyphs) {
  // a blank space, a full block, and every printable ASCII character visibly drawn
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(k_cell_font[uint8_t{' '}][r], 0);
    EXPECT_EQ(k_cell_font[0xDB][r], 0xFF);
  }
  for (int c = 0x21; c < 0x7F; ++c) {
    int bits = 0;
    for (int r = 0; r < 16; ++r) bits += std::popcount(k_cell_font[c][r]);
    EXPECT_GT(bits, 0) << c;
  }
  // 'l' and 'I' differ, as do 'O' and '0'
  EXPECT_NE(0, std::memcmp(k_cell_font[uint8_t{'l'}], k_cell_font[uint8_t{'I'}], 16));
  EXPECT_NE(0, std::memcmp(k_cell_font[uint8_t{'O'}], k_cell_font[uint8_t{'0'}], 16));
}

TEST_F(Video, newline_and_wrap_move_to_column_1_of_the_next_row) {
  _settextposition(5, 79);
  _outtext("ab");  // 'b' goes to column 80, then the position wraps
  EXPECT_EQ(_gettextposition().row, 6);
  EXPECT_EQ(_gettextposition().col, 1);
  // 'c' lands in row 6, the newline moves to row 7, column 1, and 'd' leaves the position at
  // column 2.
  _outtext("c\nd");
  EXPECT_EQ(_gettextposition().row, 7);
  EXPECT_EQ(_gettextposition().col, 2);
  bool d_drawn = false;
  // Row 7 starts at y = 6 * 16 = 96.
  for (int r = 0; r < 16; ++r)
    for (int i = 0; i < 8; ++i) d_drawn = d_drawn || at(i, 6 * 16 + r) == 15;
  EXPECT_TRUE(d_drawn);
}

TEST_F(Video, nothing_is_drawn_below_the_last_row) {
  _settextposition(30, 80);
  _outtext("xyz\n\n\nmore text that would fall off the screen");
  EXPECT_GT(pixels_of(15).size(), 0u);  // the 'x' in the last cell
  // The last cell starts at x = 79 * 8 = 632 and y = 29 * 16 = 464. Anything left of it would mean
  // that the overflowing text had wrapped back into the row.
  for (int y = 464; y < 480; ++y)
    for (int x = 0; x < 632; ++x) ASSERT_EQ(at(x, y), 0);
  _settextposition(99, 200);  // clamped to the screen
  EXPECT_EQ(_gettextposition().row, 30);
  EXPECT_EQ(_gettextposition().col, 80);
}

// ---- presentation -----------------------------------------------------------------------------

TEST_F(Video, convert_frame_shows_6_bit_channels_as_8_bit) {
  // Red is the low byte of a palette value but the third byte of ARGB. A channel v widens to (v <<
  // 2) | (v >> 4): 0x15 gives 84 | 1 = 0x55.
  EXPECT_EQ(palette_to_argb(0x3F2A15), 0xFF55AAFFu);  // blue 3F, green 2A, red 15
  EXPECT_EQ(palette_to_argb(0), 0xFF000000u);
  std::array<uint32_t, 16> pal = k_default_palette;
  pal[3] = 0x000001;
  g().fb.row(0)[1] = 3;
  g().fb.row(479)[639] = 15;
  std::vector<uint32_t> out(640 * 480);
  convert_frame(g().fb, pal, out);
  EXPECT_EQ(out[0], 0xFF000000u);
  // Red 1 widens to 4, as 1 >> 4 adds nothing.
  EXPECT_EQ(out[1], 0xFF040000u);
  EXPECT_EQ(out.back(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace gfx_test
