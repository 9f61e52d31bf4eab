// The brush shape dialog on Alt-F10: its boxes, samples and preview, the highlight by keys and
// presses, the size limits with their beeps, the result rules, and the screen put back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using brush::choose;
using brush::expected_stamp;
using brush::keys;
using brush::pixels_of;

// Palette indices, as pixel() and count() of the screenshot report them, not RGB values.
constexpr int k_white = 15, k_blue = 1;

// The top left corner of the cell (row, column).
std::pair<int, int> corner(int row, int column) { return {205 + 75 * (column - 1), 225 + 70 * (row - 1)}; }

// Pixels of `index` inside a 60-pixel cell's rings (a 6-pixel inset).
int inside(const Screenshot& s, int index, int x1, int y1) { return s.count(index, x1 + 6, y1 + 6, x1 + 54, y1 + 54); }

// The picture is taken while the dialog is still open and Esc closes it afterwards, so the checks
// below read one state of the dialog: a fresh start with shape 1 and size 10.
TEST(BrushDialog, opens_with_its_frame_title_cells_samples_and_preview) {
  RunResult r = run_script(after_title() + brush::k_open + "screenshot open.png\nkey Esc\n" + brush::k_closed);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_warbles(r.audio), 0);
  const Screenshot s = shot_of(r, "open.png");

  // The dialog's rings, two pixels each: white, dark grey, light grey, then black.
  const int rings[] = {15, 15, 8, 8, 7, 7, 0};
  // Walks inwards from the left, right and bottom edges at once, so i is the depth into the frame.
  // At i = 6 the probes are at x 181, x 569 and y 369, just past the six ring pixels, where the
  // black interior begins.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(s.pixel(175 + i, 200), rings[i]) << i;
    EXPECT_EQ(s.pixel(575 - i, 200), rings[i]) << i;
    EXPECT_EQ(s.pixel(300, 375 - i), rings[i]) << i;
  }
  // One pixel further left must not be white, which pins the frame's outer edge to x 175 exactly.
  EXPECT_NE(s.pixel(174, 200), 15);
  // The title: light red with red over it one pixel up and left.
  EXPECT_GT(s.count(12, 195, 182, 450, 222), 30);
  // Only the presence of both title colours is checked, each with more than 30 pixels; the
  // one-pixel offset between them is not measured here.
  EXPECT_GT(s.count(4, 195, 182, 450, 222), 30);

  // Shape cells ringed blue and light blue, the preview light red and red; the white highlight
  // on cell (1, 1), the shape current at the start.
  for (int row = 1; row <= 2; ++row) {
    for (int column = 1; column <= 4; ++column) {
      const auto [x, y] = corner(row, column);
      const bool lit = row == 1 && column == 1;
      // The highlight replaces just the outermost pixel of a cell's ring. The pixel beside it, at
      // x + 1, has to stay blue even on the lit cell, or the highlight would be too thick.
      EXPECT_EQ(s.pixel(x, y + 30), lit ? k_white : k_blue) << row << column;
      EXPECT_EQ(s.pixel(x + 1, y + 30), k_blue) << row << column;
      EXPECT_EQ(s.pixel(x + 3, y + 30), 9) << row << column;
      // The right edge lies at x + 60 and the next pixel is black, so a cell is 61 pixels wide.
      // With corners 75 apart that leaves a gap of 14: column 1 covers 205 to 265 and column 2
      // begins at 280.
      EXPECT_EQ(s.pixel(x + 60, y + 5), lit ? k_white : k_blue) << row << column;
      EXPECT_EQ(s.pixel(x + 61, y + 5), 0) << row << column;
    }
  }
  EXPECT_EQ(s.pixel(515, 320), 12);
  EXPECT_EQ(s.pixel(518, 320), 4);
  // The preview spans x 515 to 575, so its own ring covers the dialog's white edge here; at y 200,
  // above the preview, the same column was white.
  EXPECT_EQ(s.pixel(575, 300), 12);  // the preview sits on the dialog's right edge

  // The samples at the cells' corners plus (29, 29), in white at size 10; the preview shows the
  // star, the shape at entry; row 2's other cells stay empty.
  EXPECT_EQ(pixels_of(s, k_white, 211, 231, 259, 279), expected_stamp(1, 234, 254, 10));
  EXPECT_EQ(pixels_of(s, k_white, 286, 231, 334, 279), expected_stamp(2, 309, 254, 10));
  EXPECT_EQ(pixels_of(s, k_white, 361, 231, 409, 279), expected_stamp(3, 384, 254, 10));
  // The circle is checked loosely instead of against a stamp. A filled disc of radius 10 covers
  // about 314 pixels, so a count above 250 rules out a mere outline, which would have far fewer.
  EXPECT_EQ(s.pixel(459, 254), k_white);
  EXPECT_GT(inside(s, k_white, 430, 225), 250);
  EXPECT_EQ(pixels_of(s, k_white, 211, 301, 259, 349), expected_stamp(5, 234, 324, 10));
  for (const int x : {280, 355, 430}) EXPECT_EQ(inside(s, k_white, x, 295), 0) << x;
  EXPECT_EQ(pixels_of(s, k_white, 521, 301, 569, 349), expected_stamp(1, 544, 324, 10));
}

// One run serves all five shapes: Esc leaves the shape alone, so each choose() alone decides where
// the highlight must be at the next opening.
TEST(BrushDialog, the_highlight_opens_on_the_cell_of_the_current_shape) {
  std::string script = after_title();
  for (int shape = 1; shape <= 5; ++shape) {
    script += choose(shape) + brush::k_open + "screenshot h" + std::to_string(shape) + ".png\nkey Esc\n" +
              brush::k_closed;
  }
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  for (int shape = 1; shape <= 5; ++shape) {
    const Screenshot s = shot_of(r, "h" + std::to_string(shape) + ".png");
    // Shapes 1 to 4 fill row 1 in order, and shape 5 is the first cell of row 2.
    const int lit_row = shape < 5 ? 1 : 2, lit_column = shape < 5 ? shape : 1;
    for (int row = 1; row <= 2; ++row) {
      for (int column = 1; column <= 4; ++column) {
        const auto [x, y] = corner(row, column);
        // Probes the middle of each cell's top edge. Going over all eight cells also catches a
        // second highlight left lit somewhere else.
        EXPECT_EQ(s.pixel(x + 30, y), row == lit_row && column == lit_column ? k_white : k_blue)
            << "shape " << shape << " cell " << row << column;
      }
    }
  }
}

struct KeyCase {
  const char* what;
  int start;                      // the brush shape before the dialog opens
  std::vector<std::string> keys;  // ending with the key that closes the dialog
  int shape, size;                // bshape and bsize afterwards
  // Beeps to expect: 400 Hz for a size step refused at 1 or 20, 200 Hz for a key the dialog does
  // not use.
  int beeps_400, beeps_200;
};

// Gives n copies of the key and then the closing key, n + 1 entries in all: repeat("Ctrl+Right",
// 11) is eleven size steps and Enter, which from size 10 means ten steps to 20 and one refusal.
std::vector<std::string> repeat(const std::string& key, int n, const std::string& last = "Enter") {
  std::vector<std::string> out(static_cast<size_t>(n), key);
  out.push_back(last);
  return out;
}

TEST(BrushDialog, keys_move_the_highlight_change_the_size_and_close_it) {
  const KeyCase cases[] = {
      {"Enter at once keeps the shape", 3, {"Enter"}, 3, 10, 0, 0},
      {"Right", 1, {"Right", "Enter"}, 2, 10, 0, 0},
      {"Left from column 1 wraps to 4", 1, {"Left", "Enter"}, 4, 10, 0, 0},
      {"Right from column 4 wraps to 1", 4, {"Right", "Enter"}, 1, 10, 0, 0},
      {"Up from row 1 is row 2: the square", 1, {"Up", "Enter"}, 5, 10, 0, 0},
      {"Down from row 1 likewise", 1, {"Down", "Enter"}, 5, 10, 0, 0},
      {"Up then Down toggle back", 5, {"Up", "Down", "Enter"}, 5, 10, 0, 0},
      {"Down twice toggles back", 2, {"Down", "Down", "Enter"}, 2, 10, 0, 0},
      {"Enter on cell (2, 2) keeps the shape", 2, {"Down", "Enter"}, 2, 10, 0, 0},
      {"Enter on cell (2, 3) keeps the shape", 3, {"Down", "Enter"}, 3, 10, 0, 0},
      {"Enter on cell (2, 4) keeps the shape", 4, {"Down", "Enter"}, 4, 10, 0, 0},
      {"Esc after moving keeps the shape", 1, {"Right", "Down", "Left", "Up", "Esc"}, 1, 10, 0, 0},
      {"End after moving keeps the shape", 2, {"Right", "End"}, 2, 10, 0, 0},
      {"a size change stays after Esc", 1, {"Ctrl+Right", "Right", "Esc"}, 1, 11, 0, 0},
      {"Ctrl+Left", 1, {"Ctrl+Left", "Enter"}, 1, 9, 0, 0},
      {"up to 20 without a beep", 1, repeat("Ctrl+Right", 10), 1, 20, 0, 0},
      {"past 20: a 400 Hz beep", 1, repeat("Ctrl+Right", 11), 1, 20, 1, 0},
      {"down to 1 without a beep", 1, repeat("Ctrl+Left", 9), 1, 1, 0, 0},
      {"past 1: a 400 Hz beep, then up again", 1, {"Ctrl+Left", "Ctrl+Left", "Ctrl+Left", "Ctrl+Left",
                                                   "Ctrl+Left", "Ctrl+Left", "Ctrl+Left", "Ctrl+Left",
                                                   "Ctrl+Left", "Ctrl+Left", "Ctrl+Right", "Enter"},
       1, 2, 1, 0},
      {"other keys beep at 200 Hz and change nothing", 2, {"a", "Home", "F1", "PgDn", "Space", "Ctrl+Up", "Enter"},
       2, 10, 0, 6},
  };
  // Each case is a run of its own, so the size is 10 again at the start and no beep carries over
  // into the next count.
  for (const KeyCase& c : cases) {
    // Shape 1 is already current after the title, so only the other shapes have to be chosen
    // first.
    const std::string start = c.start == 1 ? "" : choose(c.start);
    RunResult r = run_script(after_title() + start + brush::k_open + keys(c.keys) + "wait 1s\n");
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ((*r.state)["bshape"].as_int(), c.shape) << c.what;
    EXPECT_EQ((*r.state)["bsize"].as_int(), c.size) << c.what;
    EXPECT_EQ(beeps(r.audio, 400), c.beeps_400) << c.what;
    EXPECT_EQ(beeps(r.audio, 200), c.beeps_200) << c.what;
    EXPECT_EQ(count_warbles(r.audio), 0) << c.what;  // the closing key is the dialog's own
    // The tool is the same in all cases, so keys such as F1 pressed in the dialog must not have
    // chosen another one.
    EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::lined_rectangle)) << c.what;
  }
}

TEST(BrushDialog, a_beep_is_one_note_of_three_ticks) {
  // "a" beeps and Ctrl+Left takes the size from 10 to 9 silently. Of the twelve Ctrl+Right, eleven
  // climb from 9 to 20 and the twelfth is refused, giving one beep of each pitch.
  RunResult r = run_script(after_title() + brush::k_open + keys({"a", "Ctrl+Left"}) + "wait 500ms\n" +
                           keys(repeat("Ctrl+Right", 12, "Esc")) + "wait 1s\n");
  ASSERT_EQ(r.status, 0) << r.err;
  int seen = 0;
  // An audio entry holds a pitch and the time it starts, so a note's length is the next entry's
  // time minus its own; the loop stops one early because it reads that next entry.
  for (size_t i = 0; i + 1 < r.audio.size(); ++i) {
    const double hz = r.audio[i].hz;
    // The range takes in both 200 and 400 Hz and skips the silences, whose pitch is 0.
    if (hz < 150 || hz > 450) continue;
    ++seen;
    EXPECT_EQ(r.audio[i + 1].hz, 0.0);
    const double length = r.audio[i + 1].ms - r.audio[i].ms;
    EXPECT_GT(length, 2 * k_tick_ms);  // the first tick of a wait may be short
    EXPECT_LE(length, 3 * k_tick_ms + 1.0);
  }
  EXPECT_EQ(seen, 2);  // 200 Hz for "a", 400 Hz past 20 (Ctrl+Left went 10 to 9, no beep)
  EXPECT_EQ((*r.state)["bsize"].as_int(), 20);
}

struct PressCase {
  const char* what;
  int start;
  std::string inside;  // events while the dialog is open, before Enter
  int shape;
};

// The wait lets the dialog deal with the press before the next event arrives.
std::string press_at(int x, int y, const char* button = "left") {
  return std::string("click ") + button + " " + at(x, y) + "\nwait idle\n";
}

// A column takes x strictly between its cell's edges. For column 4, with its corner at 430, that
// is 431 to 489: 430 leaves the column as it was and 490 is off the grid. Off-grid presses at y
// 324 would give shape 5 if they still moved the row from cell (1, 1). Where the press lands on an
// empty cell, Enter would keep the old shape whatever the column, so Up goes back to row 1 to make
// the column visible.
TEST(BrushDialog, presses_pick_a_row_by_its_band_and_a_column_unless_in_a_gap) {
  const PressCase cases[] = {
      {"a press on a cell picks it", 1, press_at(384, 254), 3},
      {"the right button too", 1, press_at(459, 254, "right"), 4},
      {"row 2's first cell is the square", 1, press_at(234, 324), 5},
      {"x 270 in row 2 keeps column 1: the square", 1, press_at(270, 320), 5},
      {"x 270 in row 2 keeps column 3 (Up shows it)", 3, press_at(270, 320) + keys({"Up"}), 3},
      {"x 270 in row 1 keeps column 4", 4, press_at(270, 250), 4},
      {"x 355 keeps column 2 (Up shows it)", 2, press_at(355, 320) + keys({"Up"}), 2},
      {"x 430 keeps column 3", 3, press_at(430, 250), 3},
      {"x 206 is column 1", 3, press_at(206, 250), 1},
      {"x 489 is column 4", 1, press_at(489, 250), 4},
      {"x 205 is outside the grid", 1, press_at(205, 324), 1},
      {"x 490 is outside the grid", 1, press_at(490, 324), 1},
      {"between the rows nothing changes", 1, press_at(309, 290), 1},
      {"the top edge y 225 is outside the band", 1, press_at(309, 225), 1},
      {"the preview is no cell", 1, press_at(544, 324), 1},
      {"an empty cell by mouse keeps the shape", 2, press_at(384, 324), 2},
  };
  for (const PressCase& c : cases) {
    const std::string start = c.start == 1 ? "" : choose(c.start);
    RunResult r = run_script(after_title() + start + brush::dialog(c.inside) + "wait 300ms\n");
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ((*r.state)["bshape"].as_int(), c.shape) << c.what;
    EXPECT_EQ(count_warbles(r.audio), 0) << c.what;
  }
}

TEST(BrushDialog, a_held_button_drags_the_highlight_and_the_preview_follows) {
  // The screenshot comes before the release, so it shows the highlight and preview changing during
  // the drag and not only once it ends.
  RunResult r = run_script(after_title() + brush::k_open +
                           "move 309 254\npress left\nwait 50ms\nmove 384 254\nwait idle\nmove 459 254\n"
                           "wait 50ms\nscreenshot drag.png\nrelease left\nwait idle\nkey Enter\n" + brush::k_closed);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ((*r.state)["bshape"].as_int(), 4);
  const Screenshot s = shot_of(r, "drag.png");
  // The cells passed on the way must have their blue edge back, with no trail of the highlight.
  for (const int column : {1, 2, 3}) EXPECT_EQ(s.pixel(corner(1, column).first, 254), k_blue) << column;
  EXPECT_EQ(s.pixel(430, 254), k_white);
  // The preview shows the circle of radius 10 now.
  EXPECT_EQ(s.pixel(544, 324), k_white);
  // The disc's centre is (544, 324), so x 554 is its last pixel to the right and 555 is beyond it.
  // The corner at (554, 334) is empty, which tells the circle from a square of the same size.
  EXPECT_EQ(s.pixel(554, 324), k_white);
  EXPECT_EQ(s.pixel(555, 324), 0);
  EXPECT_EQ(s.pixel(554, 334), 0);
}

TEST(BrushDialog, the_preview_follows_size_changes_the_samples_keep_their_size) {
  RunResult r = run_script(after_title() + choose(5) + brush::k_open + "screenshot p0.png\n" +
                           keys({"Ctrl+Left"}) + "screenshot p1.png\n" + keys({"Right"}) + "screenshot p2.png\n" +
                           keys({"Ctrl+Left"}) + "screenshot p3.png\n" + keys({"Left"}) + "screenshot p4.png\n" +
                           keys({"Esc"}) + brush::k_closed);
  ASSERT_EQ(r.status, 0) << r.err;
  const int preview_x = 515, preview_y = 295;
  // A square of size n is 2n + 1 pixels wide: 21 at size 10, then 19 at 9. Right moves to an empty
  // cell and the preview stays. The next Ctrl+Left makes the size 8, but on an empty cell the
  // preview is not redrawn and still shows 19; only Left, back on the square, brings it to 17.
  const int want[] = {21 * 21, 19 * 19, 19 * 19, 19 * 19, 17 * 17};
  for (int i = 0; i < 5; ++i) {
    const Screenshot s = shot_of(r, "p" + std::to_string(i) + ".png");
    EXPECT_EQ(inside(s, k_white, preview_x, preview_y), want[i]) << i;
    // The sample stays at size 10, so its count is the same in all five pictures.
    EXPECT_EQ(inside(s, k_white, 205, 295), 21 * 21) << i;  // the sample in cell (2, 1)
  }
  // On the empty cell (2, 2) the highlight moved but the preview kept the square.
  const Screenshot p2 = shot_of(r, "p2.png");
  EXPECT_EQ(p2.pixel(280, 320), k_white);
  EXPECT_EQ(p2.pixel(205, 320), k_blue);
  EXPECT_EQ((*r.state)["bshape"].as_int(), 5);
  // The size is 8 although Esc closed the dialog: size steps take effect at once, and only the
  // shape waits for Enter.
  EXPECT_EQ((*r.state)["bsize"].as_int(), 8);
}

// Figures in several colours under the dialog, and colour 13 current.
std::string drawing_under_the_dialog() {
  // The three presses lie inside the area the dialog covers, x 175 to 575 and y 175 to 375, so the
  // figures are really hidden by it. Lines is the last tool and 13 the last colour chosen; the
  // test below expects both to survive the dialog.
  return after_title() + pick(4) + tool(Tool::filled_rectangle) + click(450, 300) + pick(14) +
         tool(Tool::lined_ellipse) + click(540, 350) + pick(10) + tool(Tool::lines) + click(520, 200) +
         pick(13);
}

TEST(BrushDialog, closing_puts_the_screen_back_exactly_and_the_colour_current_before) {
  // The reference run makes the same drawing and never opens the dialog, so a difference can only
  // come from the dialog or from the mouse moved in it.
  RunResult never = run_script(drawing_under_the_dialog() + "wait 1s\n");
  ASSERT_TRUE(never.screenshot) << never.err;
  ASSERT_GT(never.screenshot->count(4, 175, 175, 575, 375), 1000);  // something to restore

  const std::pair<const char*, std::string> sessions[] = {
      {"Esc after moves and a size change", keys({"Right", "Ctrl+Right", "Down", "Esc"})},
      {"End", keys({"Left", "End"})},
      {"Enter on a new shape", keys({"Right", "Right", "Enter"})},
      {"Enter after presses and a drag", press_at(234, 324) + "move 309 254\npress left\nwait 50ms\n"
                                         "move 459 254\nwait idle\nrelease left\nwait idle\n" + keys({"Enter"})},
  };
  for (const auto& [what, inside_keys] : sessions) {
    RunResult r = run_script(drawing_under_the_dialog() + brush::k_open + inside_keys + "wait 1s\n");
    ASSERT_TRUE(r.screenshot) << what << r.err;
    EXPECT_EQ(differing(*r.screenshot, *never.screenshot, 175, 175, 575, 375), 0) << what;
    // Elsewhere only the coordinate readout may differ, when the mouse moved.
    EXPECT_EQ(differing(*r.screenshot, *never.screenshot, 0, 0, 639, 447), 0) << what;
    // Rows 448 to 463 are in neither comparison, because the readout there follows the mouse.
    EXPECT_EQ(differing(*r.screenshot, *never.screenshot, 0, 464, 639, 479), 0) << what;
    // The dialog draws in several colours of its own, so it has to set the user's colour again
    // when it closes.
    EXPECT_EQ((*r.state)["current_color"].as_int(), 13) << what;
    EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::lines)) << what;
    EXPECT_EQ((*r.state)["cursor_shown"].boolean, true) << what;
  }
}

TEST(BrushDialog, the_chosen_brush_paints_at_the_chosen_size_next) {
  RunResult r = run_script(after_title() + "key p\nwait idle\nkey F6\nwait idle\n" +
                           brush::dialog(keys({"Up", "Ctrl+Left", "Ctrl+Left"})) + click(300, 120));
  ASSERT_TRUE(r.screenshot) << r.err;
  // Up from cell (1, 1) selects the square and two Ctrl+Left take the size from 10 to 8, so the
  // stamp is 17 pixels wide, x 292 to 308 around the press at 300. The counted window reaches 20
  // pixels each way, so a stamp left at size 10 would show up as 441 pixels instead of 289.
  EXPECT_EQ(r.screenshot->count(9, 280, 100, 320, 140), 17 * 17);
  EXPECT_EQ((*r.state)["bshape"].as_int(), 5);
}

}  // namespace
}  // namespace e2e
