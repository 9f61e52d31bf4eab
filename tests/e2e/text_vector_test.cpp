// The text vector dialog seen from outside: the arrows within their limits, Home, the beep,
// (0, 0), the two forms of the values line, the lower panel's keeping, the screen put back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using namespace text;

// A key, then time to redraw, then the state as sN.json and the screen as sN.png.
std::string step(const std::string& key, size_t n) {
  const std::string i = std::to_string(n);
  return "key " + key + "\nwait idle\nstate s" + i + ".json\nscreenshot s" + i + ".png\n";
}

TEST(VectorDialog, arrows_stop_at_their_limits_home_resets_and_other_keys_beep) {
  struct Row {
    const char* key;
    int x, y;  // the library's text direction afterwards
  };
  // (0, 0) goes to the library unchanged, which keeps the direction drawn last.
  const std::vector<Row> rows = {
      {"Up", 1, 0},    {"Right", 1, 1},  {"Right", 1, 1},  {"Left", 1, 0},   {"Left", 1, -1},
      {"Left", 1, -1}, {"Down", 0, -1},  {"Down", -1, -1}, {"Down", -1, -1}, {"Home", 1, 0},
      {"Down", 1, 0},  {"Left", 0, -1},  {"Right", 0, -1}, {"q", 0, -1},     {"Up", 1, 0},
      {"Enter", 1, 0},
  };
  std::string script = with_background() + "move 600 300\nwait idle\nscreenshot before.png\n" +
                       open_vectors() + "state open.json\n";
  for (size_t i = 0; i < rows.size(); ++i) script += step(rows[i].key, i);
  script += "move 600 300\nwait idle\n";
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(state_of(r, "open.json")["text_vector"][0].as_int(), 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Json s = state_of(r, "s" + std::to_string(i) + ".json");
    EXPECT_EQ(s["text_vector"][0].as_int(), rows[i].x) << i << " " << rows[i].key;
    EXPECT_EQ(s["text_vector"][1].as_int(), rows[i].y) << i << " " << rows[i].key;
  }
  // Only "q" beeps (besides the start-up note): the arrows at their limits do not.
  EXPECT_EQ(beeps(r.audio, 660), 2);
  EXPECT_EQ(differing(shot_of(r, "before.png"), *r.screenshot), 0);
  EXPECT_EQ((*r.state)["current_color"].as_int(), k_text_color);
  EXPECT_EQ((*r.state)["font"]["face"].string, "Tms Rmn");
  EXPECT_EQ((*r.state)["font"]["pixheight"].as_int(), 30);
  EXPECT_TRUE((*r.state)["fillmask"].is_null());
}

TEST(VectorDialog, esc_keeps_the_direction_and_every_opening_starts_from_horizontal) {
  RunResult r = run_script(with_background() + "move 600 300\nwait idle\nscreenshot before.png\n" +
                           open_vectors() + "key Down\nkey Down\nkey Esc\n" + k_settle + "state esc.json\n" +
                           open_vectors() + "key Enter\n" + k_settle + "move 600 300\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Json esc = state_of(r, "esc.json");
  EXPECT_EQ(esc["text_vector"][0].as_int(), -1);
  EXPECT_EQ(esc["text_vector"][1].as_int(), 0);
  EXPECT_EQ((*r.state)["text_vector"][0].as_int(), 1);
  EXPECT_EQ((*r.state)["text_vector"][1].as_int(), 0);
  EXPECT_EQ(differing(shot_of(r, "before.png"), *r.screenshot), 0);
}

TEST(VectorDialog, the_values_line_changes_form_at_the_first_key_and_the_lower_panel_keeps_the_rising_word) {
  RunResult r = run_script(with_background() + open_vectors() + "screenshot open.png\n" + step("Up", 0) +
                           step("Right", 1) + step("Left", 2) + "key Enter\n" + k_settle);
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot open = shot_of(r, "open.png");
  const Screenshot same = shot_of(r, "s0.png");  // Up at 1 changes nothing but the line's form
  // The values line: text row 20 (y 304..319) from column 46 (x 360).
  EXPECT_GT(open.count(5, 360, 304, 583, 319), 0);
  EXPECT_GT(differing(open, same, 360, 304, 583, 319), 0);
  // Above the rows that the shorter panel redraw changes, all is as it was.
  EXPECT_EQ(differing(open, same, 300, 55, 600, 236), 0);
  EXPECT_GT(differing(open, same, 310, 237, 590, 245), 0);
  EXPECT_EQ(differing(open, same, 300, 246, 600, 303), 0);
  // (1, 1) draws in the lower panel; back at (1, 0) that word stays there.
  const Screenshot rising = shot_of(r, "s1.png");
  const Screenshot back = shot_of(r, "s2.png");
  EXPECT_GT(rising.count(k_text_color, 319, 264, 581, 336), 0);
  EXPECT_EQ(differing(rising, back, 319, 264, 581, 303), 0);
  EXPECT_TRUE(compare_golden("vector_dialog", crop(back, 300, 55, 600, 355)));
}

// The direction chosen lasts for the text tool, but the help pages, the quit prompt, the brush
// dialog and the shape box's label still write across and stay in their boxes.
TEST(VectorDialog, the_chosen_direction_leaves_the_other_screens_written_across) {
  const std::vector<std::string> actions = {"key F1\nwait idle\nkey Esc\n", "key Esc\nwait idle\nkey N\n",
                                            "key Alt+F10\nwait idle\nkey Esc\n", "key F7\n"};
  for (const std::string& action : actions) {
    const std::string start = with_background() + text_tool() + open_vectors();
    const std::string end = k_settle + action + k_settle + "move 600 300\nwait idle\n";
    RunResult turned = run_script(start + "key Down\nkey Down\nkey Enter\n" + end);
    RunResult across = run_script(start + "key Enter\n" + end);
    ASSERT_TRUE(turned.screenshot && across.screenshot) << action << turned.err;
    EXPECT_EQ(differing(*turned.screenshot, *across.screenshot), 0) << action;
    EXPECT_EQ((*turned.state)["text_vector"][0].as_int(), -1) << action;
  }
}

}  // namespace
}  // namespace e2e
