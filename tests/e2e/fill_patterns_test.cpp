// The fill pattern editor seen from outside: what each way of leaving it sets, the cells, frame
// and preview while it is open, the exact restore, the Patterns box, and fills through the
// patterns it made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using Mask = std::array<int, 8>;

Mask mask_of(const Json& state, int k) {
  Mask m{};
  for (size_t r = 0; r < 8; ++r) m[r] = state["fillmask_table"][static_cast<size_t>(k) * 8 + r].as_int();
  return m;
}

// Bit 7 of row y mod 8 is the pixel at x mod 8 = 0, in physical screen coordinates.
bool bit(const Mask& m, int x, int y) { return ((m[static_cast<size_t>(y % 8)] >> (7 - x % 8)) & 1) != 0; }

bool all_zero(const Json& state) {
  for (const Json& b : state["fillmask_table"].array)
    if (b.as_int() != 0) return false;
  return true;
}

int notes_of(const RunResult& r, double hz) {
  int n = 0;
  for (const AudioEntry& a : r.audio) n += near_hz(a.hz, hz);
  return n;
}

// Pixels in the rectangle that break the rule "mask bit set: `color`, otherwise `rest`".
int off_pattern(const Screenshot& s, const Mask& m, int color, int rest, int x1, int y1, int x2, int y2) {
  if (s.indices.empty()) return -1;
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += s.pixel(x, y) != (bit(m, x, y) ? color : rest);
  return n;
}

int cell_x(int k) { return 171 + 75 * k; }

// The start-up note is at 660 Hz too.
constexpr int k_start_notes = 1;

TEST(PatternEditor, each_way_of_leaving_sets_ipick_and_fill_mode_and_restores_the_screen) {
  struct Case {
    const char* keys;
    int ipick, fill_on;
    int beeps;  // 660 Hz notes for keys the editor has no use for
  };
  const std::vector<Case> cases = {
      {"Enter", 0, 1, 0},
      {"Esc", 1, 0, 0},  // ipick keeps its start value
      {"Right Enter", 1, 1, 0},
      {"Right Right Right Right Right Enter", 0, 1, 0},  // wraps from 4 to 0
      {"Left Enter", 4, 1, 0},                           // wraps from 0 to 4
      {"Left Left Enter", 3, 1, 0},
      {"Right Right Esc", 2, 0, 0},  // Esc keeps what the pass before it stored
      {"Home Enter", 0, 1, 0},
      {"x Up F1 Enter", 0, 1, 3},
  };
  // The same session without the editor: same keys before and after, nothing in between.
  const std::string before = after_title() + click(500, 300);
  const std::string after = "wait 300ms\n";
  RunResult never = run_script(before + after);
  ASSERT_EQ(never.status, 0) << never.err;

  for (const Case& c : cases) {
    std::string script = before + "key Alt+F1\nwait idle\n";
    std::string keys = c.keys;
    for (size_t at = 0; at < keys.size();) {
      size_t end = keys.find(' ', at);
      if (end == std::string::npos) end = keys.size();
      script += "key " + keys.substr(at, end - at) + "\nwait idle\n";
      at = end + 1;
    }
    RunResult r = run_script(script + after);
    ASSERT_EQ(r.status, 0) << c.keys << r.err;
    ASSERT_TRUE(r.state && r.screenshot) << c.keys;
    const Json& s = *r.state;
    EXPECT_EQ(s["ipick"].as_int(), c.ipick) << c.keys;
    EXPECT_EQ(s["fill_on"].as_int(), c.fill_on) << c.keys;
    EXPECT_FALSE(all_zero(s)) << c.keys << ": five new masks, also after Esc";
    EXPECT_TRUE(s["fillmask"].is_null()) << c.keys;
    EXPECT_EQ(s["current_color"].as_int(), 9) << c.keys;
    EXPECT_EQ(s["type"].as_int(), code(Tool::lined_rectangle)) << c.keys;
    EXPECT_EQ(s["font"]["face"].string, "Tms Rmn") << c.keys;
    EXPECT_EQ(notes_of(r, 660), k_start_notes + c.beeps) << c.keys;
    // Alt-F1 hides the cursor before the editor, which shows it as often as it hides it: the
    // main loop shows it again once the mouse moves.
    EXPECT_FALSE(s["cursor_shown"].boolean) << c.keys;
    EXPECT_EQ(differing(*r.screenshot, *never.screenshot), 0) << c.keys;
  }
}

TEST(PatternEditor, cells_show_their_masks_the_frame_moves_and_home_previews_solid) {
  RunResult r = run_script(after_title() + pick(2) + click(500, 300) + "screenshot closed.png\n" +
                           "key Alt+F1\nwait idle\nscreenshot open.png\nstate open.json\n"
                           "key Left\nwait idle\nscreenshot left.png\n"
                           "key Home\nwait idle\nscreenshot home.png\n"
                           "key Right\nwait idle\nscreenshot right.png\nkey Esc\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Json s = state_of(r, "open.json");
  const Screenshot closed = shot_of(r, "closed.png"), open = shot_of(r, "open.png");
  const Screenshot left = shot_of(r, "left.png"), home = shot_of(r, "home.png");
  const Screenshot right = shot_of(r, "right.png");

  // Each cell's inner square is its mask in the drawing colour over the grey square.
  for (int k = 0; k < 5; ++k) {
    const int x = cell_x(k);
    EXPECT_EQ(off_pattern(open, mask_of(s, k), 2, 8, x + 6, 196, x + 64, 254), 0) << "cell " << k;
    EXPECT_EQ(open.pixel(x, 190), k == 0 ? 15 : 0) << "cell " << k;
    EXPECT_EQ(open.pixel(x + 3, 220), k == 0 ? 15 : 8) << "cell " << k;
  }
  // The preview box is not drawn until the first key; everything outside the dialog stays.
  EXPECT_EQ(open.count(11, 471, 265, 541, 335), 71 * 71);
  EXPECT_EQ(differing(open, closed, 0, 0, 639, 144), 0);
  EXPECT_EQ(differing(open, closed, 0, 346, 639, 479), 0);
  EXPECT_EQ(differing(open, closed, 0, 145, 155, 345), 0);
  EXPECT_EQ(differing(open, closed, 557, 145, 639, 345), 0);

  // Left from cell 0 frames cell 4; cell 0's frame is cleared in colour 0.
  EXPECT_EQ(left.pixel(cell_x(4), 190), 15);
  EXPECT_EQ(left.pixel(cell_x(4) + 3, 220), 15);
  EXPECT_EQ(left.pixel(cell_x(0), 190), 0);
  EXPECT_EQ(left.pixel(cell_x(0) + 3, 220), 0);
  EXPECT_EQ(off_pattern(left, mask_of(s, 4), 2, 0, 474, 268, 538, 332), 0);
  EXPECT_EQ(left.pixel(471, 300), 15);
  EXPECT_EQ(left.pixel(473, 300), 15);

  // Home: solid for that pass only, the frame and the table stay.
  EXPECT_EQ(home.count(2, 474, 268, 538, 332), 65 * 65);
  EXPECT_EQ(home.pixel(cell_x(4), 190), 15);
  EXPECT_EQ(off_pattern(right, mask_of(s, 0), 2, 0, 474, 268, 538, 332), 0);
  EXPECT_EQ(right.pixel(cell_x(0), 190), 15);
  EXPECT_EQ(right.pixel(cell_x(4), 190), 0);
  EXPECT_EQ(r.state ? (*r.state)["fillmask_table"].array.size() : 0u, 40u);
  EXPECT_EQ(dump((*r.state)["fillmask_table"]), dump(s["fillmask_table"]));
}

// The whole dialog pinned by palette index: frame, buttons and their labels, title, cells,
// selection frame and preview (the patterns repeat under the run's fixed seed).
TEST(PatternEditor, dialog_is_pinned_as_a_golden_image) {
  RunResult r = run_script(after_title() + pick(12) + "key Alt+F1\nwait idle\nkey Right\nwait idle\n"
                           "screenshot open.png\nkey Esc\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(compare_golden("fill_pattern_editor", crop(shot_of(r, "open.png"), 156, 145, 556, 345)));
}

// With the drawing colour 0 the cells show black patterns on the grey square; the masks are
// still made and stored.
TEST(PatternEditor, drawing_colour_0_still_makes_and_stores_five_masks) {
  RunResult r = run_script(after_title() + pick(0) + "key Alt+F1\nwait idle\nscreenshot open.png\n"
                           "state open.json\nkey Enter\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Json s = state_of(r, "open.json");
  const Screenshot open = shot_of(r, "open.png");
  EXPECT_FALSE(all_zero(s));
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(off_pattern(open, mask_of(s, k), 0, 8, cell_x(k) + 6, 196, cell_x(k) + 64, 254), 0) << k;
  }
  ASSERT_TRUE(r.state);
  EXPECT_EQ((*r.state)["fill_on"].as_int(), 1);
  EXPECT_EQ((*r.state)["current_color"].as_int(), 0);
}

TEST(PatternEditor, every_opening_makes_a_new_table) {
  RunResult r = run_script(after_title() + "key Alt+F1\nwait idle\nkey Esc\nwait idle\nstate one.json\n"
                           "key Alt+F1\nwait idle\nkey Esc\nwait idle\nstate two.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Json one = state_of(r, "one.json"), two = state_of(r, "two.json");
  EXPECT_FALSE(all_zero(one));
  EXPECT_FALSE(all_zero(two));
  EXPECT_NE(dump(one["fillmask_table"]), dump(two["fillmask_table"]));
}

// After Enter, figures and flood fills go through exactly the chosen 8x8 mask, aligned to the
// screen; where the mask has a 0 bit, what was there stays.
TEST(PatternEditor, filled_rectangle_and_flood_fill_paint_exactly_the_chosen_mask) {
  // A solid colour-4 block under the fills shows that 0 bits leave pixels untouched.
  const std::string solid_block = "key R\nwait idle\n" + pick(4) + click(420, 280);
  struct Case {
    const char* what;
    std::string draw;
    int x1, y1, x2, y2;  // a region the fill covers
  };
  const std::vector<Case> cases = {
      {"filled rectangle", "key R\nwait idle\n" + click(480, 320), 259, 165, 479, 319},
      {"flood fill", "key f\nwait idle\n" + click(200, 100), 107, 46, 631, 439},
  };
  for (const Case& c : cases) {
    RunResult r = run_script(after_title() + solid_block + "key Alt+F1\nwait idle\nkey Right\n"
                             "wait 100ms\nkey Enter\nwait idle\n" + pick(2) +
                             "screenshot before.png\n" + c.draw + "screenshot after.png\n");
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    ASSERT_TRUE(r.state);
    const Json& s = *r.state;
    ASSERT_EQ(s["ipick"].as_int(), 1) << c.what;
    const Mask m = mask_of(s, 1);
    const Screenshot before = shot_of(r, "before.png"), after = shot_of(r, "after.png");
    ASSERT_FALSE(after.indices.empty());
    int wrong = 0, painted = 0, kept = 0;
    for (int y = c.y1; y <= c.y2; ++y) {
      for (int x = c.x1; x <= c.x2; ++x) {
        const int was = before.pixel(x, y);
        if (was == 15) continue;  // the focus cross stops a flood fill
        const int want = bit(m, x, y) ? 2 : was;
        wrong += after.pixel(x, y) != want;
        painted += want == 2;
        kept += want == 4;
      }
    }
    EXPECT_EQ(wrong, 0) << c.what;
    EXPECT_GT(painted, 1000) << c.what;
    EXPECT_GT(kept, 1000) << c.what;
    EXPECT_TRUE(s["fillmask"].is_null()) << c.what << ": solid again after the figure";
  }
}

TEST(PatternsBox, a_left_press_inside_opens_the_editor_and_nothing_else_does) {
  struct Case {
    int x, y;
    const char* button;
    bool opens;
  };
  const std::vector<Case> cases = {
      {16, 20, "left", true},   {114, 33, "left", true},  {60, 11, "left", true},
      {15, 20, "left", false},  {115, 20, "left", false}, {60, 34, "left", false},
      {60, 20, "right", false},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.x) + "," + std::to_string(c.y) + " " + c.button;
    RunResult r = run_script(after_title() + "move " + at(c.x, c.y) + "\nwait idle\n" +
                             "screenshot before.png\nstate before.json\n" +
                             "press " + c.button + "\nwait 100ms\nrelease " + c.button +
                             "\nwait idle\nscreenshot during.png\nstate during.json\n"
                             "key Enter\nwait idle\nscreenshot after.png\n");
    ASSERT_EQ(r.status, 0) << what << r.err;
    const Screenshot before = shot_of(r, "before.png"), during = shot_of(r, "during.png");
    const Json during_state = state_of(r, "during.json");
    EXPECT_EQ(during.pixel(157, 146) == 1, c.opens) << what;  // the dialog's outer band
    EXPECT_EQ(all_zero(during_state), !c.opens) << what;
    EXPECT_EQ(during_state["type"].as_int(), code(Tool::lined_rectangle)) << what << ": the tool stays";
    EXPECT_EQ(differing(shot_of(r, "after.png"), before), 0) << what;
    ASSERT_TRUE(r.state);
    // Enter closes the editor; without it Enter is a refused key.
    EXPECT_EQ((*r.state)["fill_on"].as_int(), c.opens ? 1 : 0) << what;
    EXPECT_TRUE((*r.state)["cursor_shown"].boolean) << what;
  }
}

// The shape box follows the pattern chosen through the Patterns box at once, as after Alt-F1.
TEST(PatternsBox, the_shape_box_previews_the_new_pattern_right_away) {
  RunResult r = run_script(after_title() + "key R\nwait idle\n" + click(60, 20) +
                           "key Left\nwait idle\nkey Enter\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.state && r.screenshot);
  ASSERT_EQ((*r.state)["ipick"].as_int(), 4);
  EXPECT_EQ(off_pattern(*r.screenshot, mask_of(*r.state, 4), 9, 8, 17, 430, 50, 463), 0);
}

}  // namespace
}  // namespace e2e
