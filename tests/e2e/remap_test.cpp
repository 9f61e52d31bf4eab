// The area colour remap seen from outside: the prompt's keys and its exact restore, the four
// rules on known pixels, the quadrants, and a remap that gives way to a key.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The focus point at its start.
constexpr int k_mx = k_home_x, k_my = k_home_y;

// A short left press at (x, y) (one remap pass), then time to finish it.
std::string click(int x, int y) { return "click left " + at(x, y) + "\nwait idle\n"; }
std::string press_at(int dx, int dy) { return click(k_mx + dx, k_my + dy); }

// The prompt answered with `key`, so that the remap tool is current with that rule.
std::string remap_with(const std::string& key) { return "key Alt+F2\nwait idle\nkey " + key + "\nwait idle\n"; }

// A rectangle outline (tool 1, colour 9) with corners (-dx, -dy) and (dx, dy) from the focus point.
std::string outline(int dx, int dy) { return press_at(dx, dy); }

int pixel_at(const RunResult& r, int dx, int dy) { return r.screenshot ? r.screenshot->pixel(k_mx + dx, k_my + dy) : -1; }

// ---- the prompt -----------------------------------------------------------------------------

TEST(RemapPrompt, refuses_other_keys_with_the_warble_and_answers_the_rule_or_minus_1_for_esc) {
  struct Case {
    std::string keys;  // after Alt+F2
    int mtype;
    int warbles;
  } cases[] = {
      {"key 5\nwait idle\nkey a\nwait idle\nkey F7\nwait idle\nkey 3\n", 3, 3},
      {"key 1\n", 1, 0},
      {"key 4\n", 4, 0},
      {"key Esc\n", -1, 0},
  };
  for (const Case& c : cases) {
    RunResult r = run_script(after_title() + "key Alt+F2\nwait idle\n" + c.keys + "wait idle\n");
    ASSERT_EQ(r.status, 0) << c.keys << r.err;
    EXPECT_EQ((*r.state)["mtype"].as_int(), c.mtype) << c.keys;
    EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::remap)) << c.keys;  // whatever the prompt answered
    EXPECT_EQ((*r.state)["current_color"].as_int(), 9) << c.keys;
    EXPECT_EQ(count_warbles(r.audio), c.warbles) << c.keys;
  }
}

TEST(RemapPrompt, shows_its_box_and_puts_the_screen_back_exactly) {
  // A figure under the box; both runs end with "r", so the shape boxes match too.
  const std::string drawing = after_title() + outline(150, 40);
  RunResult prompt = run_script(drawing + "key Alt+F2\nwait idle\nscreenshot open.png\nkey Esc\nwait idle\nkey r\n"
                                "wait idle\n");
  RunResult never = run_script(drawing + "key r\nwait idle\n");
  ASSERT_EQ(prompt.status, 0) << prompt.err;
  ASSERT_TRUE(prompt.screenshot && never.screenshot);
  EXPECT_EQ(differing(*prompt.screenshot, *never.screenshot), 0);

  Screenshot open = shot_of(prompt, "open.png");
  EXPECT_EQ(open.count(1, 180, 180, 600, 180), 421);  // the blue outline
  EXPECT_EQ(open.count(9, 185, 185, 595, 185), 411);  // the light blue inner outline
  EXPECT_EQ(open.count(9, 186, 186, 594, 294), 0);    // the figure is covered
  // The three lines at rows 14, 15 and 16 from column 26: red, yellow, blue.
  EXPECT_GT(open.count(12, 200, 208, 583, 223), 100);
  EXPECT_GT(open.count(14, 200, 224, 575, 239), 100);
  EXPECT_GT(open.count(1, 288, 240, 455, 255), 50);
  EXPECT_EQ(open.count(14, 200, 240, 599, 255) + open.count(12, 200, 224, 599, 255), 0);
}

TEST(RemapPrompt, leaves_the_selected_fill_pattern_current_when_fill_mode_is_on) {
  for (bool fill_on : {false, true}) {
    RunResult r = run_script(after_title() + (fill_on ? "key Alt+F6\nwait idle\n" : "") + remap_with("2"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ((*r.state)["fillmask"].is_null(), !fill_on) << fill_on;
  }
}

// ---- the rules ------------------------------------------------------------------------------

TEST(Remap, rules_1_and_4_cycle_the_colours_down_the_columns_or_along_the_rows) {
  // The outline (-40,-1)-(40,1): its left column has three pixels, its top row 81.
  struct Case {
    const char* rule;
    std::vector<std::pair<int, int>> offsets;
    std::vector<int> colors;
  } cases[] = {
      {"1", {{-40, -1}, {-40, 0}, {-40, 1}, {-39, -1}, {-39, 1}}, {2, 3, 4, 5, 6}},
      // 16 is no palette index and shows as 15; after it the cycle starts again at 1
      {"4", {{-40, -1}, {-39, -1}, {-38, -1}, {-27, -1}, {-26, -1}, {-25, -1}, {-24, -1}}, {2, 3, 4, 15, 15, 1, 2}},
  };
  for (const Case& c : cases) {
    RunResult r = run_script(after_title() + outline(40, 1) + remap_with(c.rule) + press_at(40, 1));
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t i = 0; i < c.offsets.size(); ++i)
      EXPECT_EQ(pixel_at(r, c.offsets[i].first, c.offsets[i].second), c.colors[i])
          << "rule " << c.rule << " at " << c.offsets[i].first << "," << c.offsets[i].second;
    // The running colour is the remap's own: the drawing colour is current again afterwards.
    EXPECT_EQ((*r.state)["current_color"].as_int(), 9);
  }
}

TEST(Remap, a_press_in_any_quadrant_recolours_the_same_rectangle) {
  std::vector<Screenshot> shots;
  for (auto [dx, dy] : std::vector<std::pair<int, int>>{{40, 1}, {-40, 1}, {-40, -1}, {40, -1}}) {
    RunResult r = run_script(after_title() + outline(40, 1) + remap_with("1") + press_at(dx, dy) + "move " + at(k_mx, k_my) +
                             "\nwait idle\n");
    ASSERT_TRUE(r.screenshot) << r.err;
    EXPECT_EQ(pixel_at(r, -40, 1), 4) << dx << "," << dy;
    shots.push_back(*r.screenshot);
  }
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(differing(shots[0], shots[i]), 0) << i;
}

TEST(Remap, rule_2_gives_the_non_black_pixels_random_colours_and_leaves_black_ones) {
  RunResult r = run_script(after_title() + outline(150, 40) + remap_with("2") + press_at(150, 40));
  ASSERT_TRUE(r.screenshot) << r.err;
  std::set<int> seen;
  for (int x = k_mx - 150; x <= k_mx + 150; ++x) seen.insert(r.screenshot->pixel(x, k_my - 40));
  EXPECT_EQ(seen.count(0), 0u);
  EXPECT_GT(seen.size(), 10u);
  EXPECT_EQ(r.screenshot->count(0, k_mx - 149, k_my - 39, k_mx - 1, k_my - 1), 149 * 39);
}

TEST(Remap, rule_3_paints_rings_by_the_16_bit_squared_distance_and_fills_black_pixels_too) {
  // (0, 20): 400 / 10 mod 16 = 8; (10, 0): 10. (262, 0): 68644 wraps to 3108, 310 mod 16 = 6.
  struct Case {
    int dx, dy;  // the outline and the press
    std::vector<std::pair<int, int>> offsets;
    std::vector<int> colors;
  } cases[] = {
      {10, 20, {{0, 20}, {0, -20}, {10, 0}, {-10, 0}}, {8, 8, 10, 10}},
      {262, 1, {{262, 0}, {-262, 0}, {262, 1}}, {6, 6, 6}},
  };
  for (const Case& c : cases) {
    RunResult r = run_script(after_title() + outline(c.dx, c.dy) + remap_with("3") + press_at(c.dx, c.dy));
    ASSERT_TRUE(r.screenshot) << r.err;
    for (size_t i = 0; i < c.offsets.size(); ++i)
      EXPECT_EQ(pixel_at(r, c.offsets[i].first, c.offsets[i].second), c.colors[i])
          << c.offsets[i].first << "," << c.offsets[i].second;
    EXPECT_EQ(r.screenshot->count(0, k_mx - c.dx, k_my - c.dy, k_mx + c.dx, k_my + c.dy), 0);
  }
}

TEST(Remap, after_esc_in_the_prompt_a_press_changes_nothing) {
  RunResult esc = run_script(after_title() + outline(40, 10) + remap_with("Esc") + "screenshot before.png\n" + press_at(40, 10) +
                             "move " + at(k_mx + 40, k_my + 10) + "\nwait idle\n");
  ASSERT_TRUE(esc.screenshot) << esc.err;
  EXPECT_EQ(differing(shot_of(esc, "before.png"), *esc.screenshot, 106, 45, 632, 440), 0);
}

TEST(Remap, a_key_stops_a_remap_at_once_and_is_then_carried_out) {
  // The whole area flood-filled in colour 4: a remap of it takes seconds, every pixel key-tested.
  RunResult r = run_script(after_title() + "click left 368 458\nwait idle\nkey f\nwait idle\n" + click(200, 100) +
                           remap_with("1") + "click left 631 439\nwait 1s\nkey g\nwait idle\nscreenshot stopped.png\n"
                           "wait 3s\n");
  ASSERT_EQ(r.status, 0) << r.err;
  Screenshot s = shot_of(r, "stopped.png");
  // The first columns are recoloured 2, 3, ... down from the top, the last ones not.
  EXPECT_EQ(s.pixel(107, 50), 2);
  EXPECT_EQ(s.pixel(107, 51), 3);
  EXPECT_EQ(s.pixel(108, 51), 5);  // the cycle goes on after the 386 pixels of the first column
  EXPECT_EQ(s.count(4, 600, 50, 631, 435), 32 * 386);
  EXPECT_EQ(differing(s, *r.screenshot), 0);  // no remap follows
  EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::no_tool));  // "g" chose the empty tool
  EXPECT_EQ(count_warbles(r.audio), 0);
}

}  // namespace
}  // namespace e2e
