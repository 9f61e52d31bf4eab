// The text tool seen from outside: typed keys and their arithmetic, the position moved by
// arrows, Enter and presses, colour and border picks meanwhile, the strip put back at every
// key (also at the tallest size), the full line, text pushed off the drawing area, and the directions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using namespace text;

// Esc ends text entry; the mouse then rests at the same place in every run, so that the
// readout matches.
std::string finish() { return std::string(k_settle) + "key Esc\nwait idle\nmove 500 300\nwait idle\n"; }

struct Same {
  const char* what;
  std::string typed;     // from text entry at (200, 200)
  std::string expected;  // the same screen, reached plainly
};

TEST(TextEntry, keys_edit_and_move_the_line_as_plain_typing_would) {
  const std::string start = with_background() + text_tool();
  const std::string at_200 = enter_at(200, 200);
  const std::string next_line = std::to_string(200 + k_text_tool_height + 1);
  const std::vector<Same> rows = {
      {"Backspace removes the last character", at_200 + "type \"ab\"\nkey Backspace\ntype \"c\"\n",
       at_200 + "type \"ac\"\n"},
      {"Del removes it too", at_200 + "type \"ab\"\nkey Del\n", at_200 + "type \"a\"\n"},
      {"Backspace first counts as a character; a second removes it",
       at_200 + "key Backspace\nkey Backspace\ntype \"a\"\n", at_200 + "type \"a\"\n"},
      {"an extended key's zero byte ends the drawn text", at_200 + "type \"ab\"\nkey F1\ntype \"c\"\n",
       at_200 + "type \"ab\"\n"},
      {"deleting the zero byte shows what follows",
       at_200 + "type \"ab\"\nkey F1\ntype \"c\"\nkey Backspace\nkey Backspace\ntype \"d\"\n",
       at_200 + "type \"abd\"\n"},
      {"an arrow first moves by 5 and draws nothing", at_200 + "key Up\ntype \"a\"\n",
       enter_at(200, 195) + "type \"a\"\n"},
      {"Left first likewise", at_200 + "key Left\ntype \"a\"\n", enter_at(195, 200) + "type \"a\"\n"},
      {"an arrow after text keeps the line and starts a new one",
       at_200 + "type \"ab\"\nkey Right\ntype \"c\"\n",
       at_200 + "type \"ab\"\n" + finish() + enter_at(205, 200) + "type \"c\"\n"},
      {"Enter draws its byte and moves down by the height + 1",
       at_200 + "type \"a\"\nkey Enter\ntype \"b\"\n",
       at_200 + "type \"a\"\nkey Enter\n" + finish() + enter_at(200, std::stoi(next_line)) + "type \"b\"\n"},
      {"a press at the entry position is ignored", at_200 + "click left 200 200\nwait idle\ntype \"a\"\n",
       at_200 + "type \"a\"\n"},
  };
  for (const Same& row : rows) {
    RunResult typed = run_script(start + row.typed + finish());
    RunResult expected = run_script(start + row.expected + finish());
    ASSERT_TRUE(typed.screenshot && expected.screenshot) << row.what << typed.err;
    EXPECT_EQ(differing(*typed.screenshot, *expected.screenshot), 0) << row.what;
    // Something was typed: the text shows on the background.
    EXPECT_GT(typed.screenshot->count(k_text_color, 150, 150, 588, 334), 0) << row.what;
    EXPECT_EQ(count_warbles(typed.audio), 0) << row.what;
  }
}

TEST(TextEntry, a_press_paints_a_black_plus_at_the_old_position_and_a_cursor_that_the_next_key_removes) {
  RunResult r = run_script(with_background() + text_tool() + enter_at(200, 200) + enter_at(300, 300) +
                           "wait idle\nscreenshot pressed.png\ntype \"b\"\n" + k_settle +
                           "screenshot typed.png\n" + finish());
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot pressed = shot_of(r, "pressed.png");
  const Screenshot typed = shot_of(r, "typed.png");
  const int plus[5][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const auto& p : plus) {
    EXPECT_EQ(pressed.pixel(200 + p[0], 200 + p[1]), 0) << p[0] << "," << p[1];
    EXPECT_EQ(pressed.pixel(300 + p[0], 300 + p[1]), k_text_color) << p[0] << "," << p[1];
  }
  EXPECT_EQ(pressed.pixel(202, 200), k_background_color);  // only the plus, not a block
  EXPECT_EQ(pressed.pixel(302, 300), k_background_color);
  // The key puts the strip back, which the cursor is not part of. But the press was held for
  // several passes, and each pass painted the plus at its old position, by then the new one,
  // black before storing the strip: a black plus is what comes back.
  EXPECT_EQ(typed.pixel(300, 299), 0);
  EXPECT_EQ(typed.pixel(299, 300), 0);
  EXPECT_EQ(typed.pixel(302, 300), k_background_color);
  EXPECT_EQ(typed.count(k_text_color, 297, 297, 303, 299), 0);
  // The old position's black plus stays.
  EXPECT_EQ(typed.pixel(200, 200), 0);
}

TEST(TextEntry, a_colour_pick_recolours_the_current_line_at_the_next_key_and_a_border_pick_leaves_the_frame) {
  const int line1 = 100, line2 = line1 + k_text_tool_height + 1;
  RunResult r = run_script(after_title() + pick(14) + text_tool() +
                           enter_at(150, line1) + "type \"xy\"\nkey Enter\ntype \"ab\"\n" + k_settle +
                           pick(10) + "screenshot picked.png\ntype \"c\"\n" +
                           click(280 + 22 * 4, 458, "right") + "type \"d\"\n" + k_settle +
                           "screenshot typed.png\nstate typed.json\n" + finish());
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot picked = shot_of(r, "picked.png");
  const Screenshot typed = shot_of(r, "typed.png");
  // Until the next key the line keeps its colour.
  EXPECT_GT(picked.count(14, 107, line2, 631, line2 + 29), 0);
  EXPECT_EQ(picked.count(10, 107, line2, 631, line2 + 29), 0);
  // Then the whole line is redrawn in the new colour; the finished line keeps the old one. The
  // border pick after it does not recolour the text.
  EXPECT_EQ(typed.count(14, 107, line2, 631, line2 + 29), 0);
  EXPECT_GT(typed.count(10, 107, line2, 631, line2 + 29), 0);
  EXPECT_GT(typed.count(14, 107, line1, 631, line1 + 29), 0);
  EXPECT_EQ(typed.count(10, 107, line1, 631, line1 + 29), 0);
  EXPECT_EQ(typed.count(4, 107, line2, 631, line2 + 29), 0);
  const Json s = state_of(r, "typed.json");
  EXPECT_EQ(s["current_color"].as_int(), 10);
  EXPECT_EQ(s["draw_color"].as_int(), 14);  // the main loop's pick stays
  EXPECT_EQ(s["border"].as_int(), 4);
  // The frame is not redrawn in the new border colour.
  EXPECT_EQ(typed.pixel(106, 300), 15);
  EXPECT_EQ(typed.pixel(632, 300), 15);
}

// While typing, a press on the strip (down to y 44, lower than the main loop takes) opens its
// dialog; the next key redraws the line in the font chosen there, in the text colour.
TEST(TextEntry, the_strip_opens_its_dialogs_while_typing_and_the_next_key_uses_their_font) {
  RunResult r = run_script(with_background() + text_tool() + enter_at(150, 100) + "type \"ab\"\n" +
                           k_settle + "screenshot typed.png\n" + click(175, 44) + k_settle +
                           "key s\n" + k_settle + "screenshot closed.png\ntype \"c\"\n" + k_settle +
                           "screenshot script.png\nstate script.json\n" + finish());
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot typed = shot_of(r, "typed.png");
  const Screenshot script = shot_of(r, "script.png");
  EXPECT_EQ(differing(typed, shot_of(r, "closed.png"), 0, 0, 639, 440), 0);
  EXPECT_GT(differing(typed, script, 107, 99, 631, 130), 0);
  EXPECT_EQ(differing(typed, script, 0, 131, 639, 440), 0);  // below the line nothing changes
  EXPECT_GT(script.count(k_text_color, 107, 99, 631, 130), 0);
  const Json s = state_of(r, "script.json");
  EXPECT_EQ(s["font1"].as_int(), 5);
  EXPECT_EQ(s["font"]["face"].string, "Script");
  EXPECT_EQ(s["current_color"].as_int(), k_text_color);
}

// Every face at the tallest size the size dialog gives, typed from the widest strip's left end
// over a figure: the strip fits the buffer, so deleting the text puts the figure back exactly.
TEST(TextEntry, at_the_tallest_size_in_every_face_the_strip_is_put_back_exactly) {
  for (const char* face : {"c", "h", "t", "m", "s", "r"}) {
    RunResult r = run_script(with_background() + text_tool() + open_fonts() + "key " + face + "\n" +
                             k_settle + open_sizes() + "key 9\nkey Enter\n" + k_settle +
                             "move 107 200\nwait idle\nscreenshot before.png\n" + enter_at(107, 200) +
                             "type \"Wg\"\n" + k_settle + "screenshot typed.png\nstate typed.json\n" +
                             "key Backspace\nkey Backspace\n" + k_settle + "screenshot after.png\n" +
                             "key Esc\nwait idle\n");
    ASSERT_EQ(r.status, 0) << face << r.err;
    const Screenshot before = shot_of(r, "before.png");
    const Json s = state_of(r, "typed.json");
    const int height = s["font"]["pixheight"].as_int();
    EXPECT_EQ(height, 38) << face;
    EXPECT_GT(differing(before, shot_of(r, "typed.png")), 0) << face;
    EXPECT_EQ(differing(before, shot_of(r, "after.png")), 0) << face;
    // The text reaches below the 30 pixels of the tool's own font.
    EXPECT_GT(shot_of(r, "typed.png").count(k_text_color, 107, 230, 631, 200 + height), 0) << face;
  }
}

TEST(TextEntry, a_full_line_refuses_the_88th_character_with_the_warble_and_still_edits) {
  // At size 1 the whole line shows.
  const std::string start =
      with_background() + text_tool() + open_sizes() + "key 1\nkey Enter\n" + k_settle + enter_at(110, 200);
  // Full again after "k": Enter and an arrow still work there.
  const std::string rest = "type \"k\"\nkey Enter\ntype \"" + std::string(86, 'i') +
                           "k\"\nkey Down\ntype \"a\"\n" + finish() + "key g\nwait idle\n";
  RunResult full = run_script(start + "type \"" + std::string(87, 'i') +
                              "j\"\nkey Backspace\n" + rest);
  RunResult plain = run_script(start + "type \"" + std::string(86, 'i') + "\"\n" + rest);
  ASSERT_TRUE(full.screenshot && plain.screenshot) << full.err;
  EXPECT_EQ(differing(*full.screenshot, *plain.screenshot), 0);
  EXPECT_EQ(count_warbles(full.audio), 1);
  EXPECT_EQ(count_warbles(plain.audio), 0);
  // Esc ended text entry: "g" is a command again.
  EXPECT_EQ((*full.state)["type"].as_int(), code(Tool::no_tool));
}

// Past the left of the drawing area the strip grows wider than the drawing area's own: at a tall
// size it must still be put back where it was taken, or the drawing along the line would shift.
TEST(TextEntry, text_pushed_off_the_drawing_area_writes_only_where_the_text_is) {
  struct Row {
    const char* what;
    const char* size;  // a size to choose first, or none
    int x, y;
    const char* arrow;
    int presses;
    int x1, y1, x2, y2;  // as in a run that typed nothing
  };
  const std::vector<Row> rows = {
      {"bottom", nullptr, 300, 420, "Down", 10, 0, 0, 639, 469},
      {"right", nullptr, 620, 200, "Right", 5, 0, 0, 639, 479},
      {"left, tallest size", "9", 110, 200, "Left", 13, 100, 0, 639, 479},
  };
  for (const Row& row : rows) {
    const std::string size = row.size ? open_sizes() + "key " + row.size + "\nkey Enter\n" + k_settle : "";
    const std::string start = with_background() + text_tool() + size + enter_at(row.x, row.y) +
                              repeat(std::string("key ") + row.arrow + "\n", row.presses);
    RunResult typed = run_script(start + "type \"abc\"\nkey Backspace\ntype \"d\"\n" + finish());
    RunResult untyped = run_script(start + finish());
    ASSERT_EQ(typed.status, 0) << row.what << typed.err;
    ASSERT_TRUE(typed.screenshot && untyped.screenshot) << row.what;
    EXPECT_EQ(differing(*typed.screenshot, *untyped.screenshot, row.x1, row.y1, row.x2, row.y2), 0)
        << row.what;
  }
}

// The direction of the text: where its pixels lie from the pen, as screen offsets.
struct Spread {
  double dx = 0, dy = 0;
  int n = 0;
};

Spread spread(const Screenshot& s, int color, int px, int py) {
  Spread out;
  for (int y = 46; y < 440; ++y)
    for (int x = 107; x < 632; ++x)
      if (s.pixel(x, y) == color) {
        out.dx += x - px;
        out.dy += y - py;
        ++out.n;
      }
  if (out.n) {
    out.dx /= out.n;
    out.dy /= out.n;
  }
  return out;
}

TEST(TextEntry, text_runs_along_the_chosen_vector_and_esc_sets_it_back_to_horizontal) {
  struct Row {
    std::vector<std::string> keys;  // in the vector dialog, from (1, 0)
    int x, y;                       // the text vector in force (screen y is its negative)
  };
  const std::vector<Row> rows = {
      {{}, 1, 0},
      {{"Right"}, 1, 1},
      {{"Down", "Right"}, 0, 1},
      {{"Down", "Down", "Right"}, -1, 1},
      {{"Down", "Down"}, -1, 0},
      {{"Down", "Down", "Left"}, -1, -1},
      {{"Down", "Left"}, 0, -1},
      {{"Left"}, 1, -1},
      {{"Down"}, 1, 0},  // (0, 0) keeps the direction the dialog drew its last word with
  };
  for (const Row& row : rows) {
    RunResult r = run_script(after_title() + pick(14) + text_tool() + open_vectors() +
                             keys(row.keys) + "key Enter\n" + k_settle + enter_at(369, 242) +
                             "type \"Text\"\n" + k_settle + "screenshot typed.png\nstate typed.json\n" +
                             finish());
    const std::string name = std::to_string(row.x) + "," + std::to_string(row.y);
    ASSERT_EQ(r.status, 0) << name << r.err;
    const Json s = state_of(r, "typed.json");
    EXPECT_EQ(s["text_vector"][0].as_int(), row.x) << name;
    EXPECT_EQ(s["text_vector"][1].as_int(), row.y) << name;
    const Spread sp = spread(shot_of(r, "typed.png"), k_text_color, 369, 242);
    ASSERT_GT(sp.n, 0) << name;
    // Along the direction the text reaches far from the pen; the glyphs' height lies across it.
    const double along = (sp.dx * row.x - sp.dy * row.y) / std::hypot(row.x, row.y);
    EXPECT_GT(along, 15.0) << name << " " << sp.dx << "," << sp.dy;
    EXPECT_EQ((*r.state)["text_vector"][0].as_int(), 1) << name;
    EXPECT_EQ((*r.state)["text_vector"][1].as_int(), 0) << name;
  }
}

}  // namespace
}  // namespace e2e
