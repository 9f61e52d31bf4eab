// The custom colours dialog seen from outside: the mix in the palette (state file and the
// screenshot's PLTE), the bars, value boxes and values, the channel wraps and limits, the mouse
// as arrows, Enter and Esc, and the exact restore.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Drawing the box takes about a tenth of a second of the PC's time.
const std::string k_open = "key Alt+F3\nwait idle\n";

struct Mix {
  int r, g, b;
};

int64_t value_of(Mix m) { return int64_t{m.b} << 16 | int64_t{m.g} << 8 | m.r; }

// The script lines for keys written as "Up Up Left", or "Up*3" for three of a kind.
std::string keys(const std::string& list) {
  std::string out;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(' ', at);
    if (end == std::string::npos) end = list.size();
    std::string k = list.substr(at, end - at);
    int times = 1;
    if (size_t star = k.find('*'); star != std::string::npos) {
      times = std::stoi(k.substr(star + 1));
      k = k.substr(0, star);
    }
    for (int i = 0; i < times; ++i) out += "key " + k + "\nwait idle\n";
    at = end + 1;
  }
  return out + "wait 100ms\n";
}

// The first cell of the coordinate readout is at column 22 of the last text row; the mouse reset
// of the dialog's first key read moves the cursor, so the readout changes.
int differing_but_readout(const Screenshot& a, const Screenshot& b) {
  return differing(a, b) - differing(a, b, 168, 448, 279, 463);
}

// The 8x16 text cell at row 20 and `column` (both from 1), as palette indices.
std::vector<int> cell(const Screenshot& s, int column) {
  std::vector<int> out;
  for (int y = 19 * 16; y < 20 * 16; ++y)
    for (int x = (column - 1) * 8; x < column * 8; ++x) out.push_back(s.pixel(x, y));
  return out;
}

int count_in(const std::vector<int>& cell, int index) {
  int n = 0;
  for (int v : cell) n += v == index;
  return n;
}

// A bar's fill column and the colour of its channel.
constexpr int k_red_x = 248, k_green_x = 300, k_blue_x = 352;

int notes_of(const RunResult& r, double hz) {
  int n = 0;
  for (const AudioEntry& a : r.audio) n += near_hz(a.hz, hz);
  return n;
}

TEST(CustomColors, opening_mixes_32_32_32_at_once_and_draws_the_bars_10_pixels_higher) {
  RunResult r = run_script(after_title() + pick(2) + "screenshot closed.png\n" + k_open +
                           "screenshot open.png\nstate open.json\n" +
                           keys("Up Down") + "screenshot redrawn.png\nkey Esc\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Json s = state_of(r, "open.json");
  EXPECT_EQ(s["palette"][2].as_int64(), value_of({32, 32, 32}));
  EXPECT_EQ(s["r"].as_int(), 32);
  EXPECT_EQ(s["g"].as_int(), 32);
  EXPECT_EQ(s["b"].as_int(), 32);
  const Screenshot open = shot_of(r, "open.png");
  struct Bar {
    int x, color, column;
  };
  for (const Bar& bar : {Bar{k_red_x, 4, 31}, Bar{k_green_x, 2, 38}, Bar{k_blue_x, 1, 44}}) {
    EXPECT_EQ(open.pixel(bar.x, 205), 0) << bar.color;
    EXPECT_EQ(open.pixel(bar.x, 206), bar.color) << bar.color;
    EXPECT_EQ(open.pixel(bar.x, 277), bar.color) << bar.color;
    EXPECT_EQ(open.pixel(bar.x - 20, 297), bar.color) << bar.color << ": the value box";
    EXPECT_EQ(open.pixel(bar.x - 20, 155), 15) << bar.color << ": the bar frame";
    EXPECT_EQ(open.pixel(bar.x - 17, 158), 15) << bar.color;
    const std::vector<int> tens = cell(open, bar.column), ones = cell(open, bar.column + 1);
    EXPECT_GT(count_in(tens, bar.color), 0) << bar.color;
    EXPECT_EQ(count_in(tens, bar.color) + count_in(tens, 0), 128) << bar.color;
    EXPECT_NE(tens, ones) << bar.color << ": \"32\"";
  }
  EXPECT_EQ(open.pixel(240, 357), 2);  // the sample square in the edited index
  EXPECT_EQ(open.pixel(225, 340), 15);
  EXPECT_GT(open.count(12, 215, 115, 385, 150), 0);  // the title
  EXPECT_GT(open.count(4, 215, 115, 385, 150), 0);
  const Screenshot closed = shot_of(r, "closed.png");
  EXPECT_EQ(differing(open, closed) - differing(open, closed, 200, 100, 400, 400), 0) << "outside the box";
  // Up and Down give 32 again, now redrawn from 216, 2 pixels a step above 280.
  const Screenshot redrawn = shot_of(r, "redrawn.png");
  EXPECT_EQ(redrawn.pixel(k_red_x, 215), 0);
  EXPECT_EQ(redrawn.pixel(k_red_x, 216), 4);
  EXPECT_EQ(cell(redrawn, 32), cell(open, 32));
}

TEST(CustomColors, keys_mix_the_selected_channel_within_1_and_63_and_the_mix_stays) {
  struct Case {
    const char* keys;
    Mix mix;
    int notes;  // 777 Hz notes for keys the dialog has no use for
  };
  const std::vector<Case> cases = {
      {"Up", {33, 32, 32}, 0},
      {"Down", {31, 32, 32}, 0},
      {"Left Up", {32, 32, 33}, 0},  // from red the selection wraps to blue
      {"Right Up", {32, 33, 32}, 0},
      {"Left Right Up", {33, 32, 32}, 0},  // from blue it wraps to red
      {"Right*3 Up", {33, 32, 32}, 0},
      {"Left*2 Down", {32, 31, 32}, 0},
      {"Down*40", {1, 32, 32}, 0},
      {"Up*40 Right Up*2", {63, 34, 32}, 0},
      {"x F1 Home", {32, 32, 32}, 3},
  };
  const std::string before = after_title() + pick(5) + click(500, 300);
  const std::string after = "wait 100ms\n";
  RunResult never = run_script(before + after);
  ASSERT_EQ(never.status, 0) << never.err;
  for (const Case& c : cases) {
    for (const char* leave : {"Enter", "Esc"}) {
      const std::string what = std::string(c.keys) + " " + leave;
      RunResult r = run_script(before + k_open + keys(c.keys) + "key " + leave + "\nwait idle\n" + after);
      ASSERT_EQ(r.status, 0) << what << r.err;
      ASSERT_TRUE(r.state && r.screenshot) << what;
      const Json& s = *r.state;
      EXPECT_EQ(s["r"].as_int(), c.mix.r) << what;
      EXPECT_EQ(s["g"].as_int(), c.mix.g) << what;
      EXPECT_EQ(s["b"].as_int(), c.mix.b) << what;
      EXPECT_EQ(s["palette"][5].as_int64(), value_of(c.mix)) << what;
      EXPECT_EQ(s["c_array"][5].as_int64(), s["c_array3"][5].as_int64()) << what << ": no record";
      // The screenshot's palette shows the 6-bit channels as 8-bit ones.
      const auto rgb = r.screenshot->palette.at(5);
      EXPECT_EQ(rgb[0], (c.mix.r << 2) | (c.mix.r >> 4)) << what;
      EXPECT_EQ(rgb[1], (c.mix.g << 2) | (c.mix.g >> 4)) << what;
      EXPECT_EQ(rgb[2], (c.mix.b << 2) | (c.mix.b >> 4)) << what;
      EXPECT_EQ(s["current_color"].as_int(), 5) << what;
      EXPECT_EQ(s["type"].as_int(), code(Tool::lined_rectangle)) << what;
      EXPECT_EQ(notes_of(r, 777), c.notes) << what;
      EXPECT_EQ(differing_but_readout(*r.screenshot, *never.screenshot), 0) << what;
    }
  }
}

TEST(CustomColors, up_on_red_redraws_its_bar_and_value_and_marks_the_channel) {
  RunResult r = run_script(after_title() + pick(2) + k_open + "screenshot open.png\n" + keys("Up") +
                           "screenshot up.png\n" + keys("Left") + "screenshot left.png\nkey Esc\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot open = shot_of(r, "open.png"), up = shot_of(r, "up.png");
  EXPECT_EQ(up.pixel(k_red_x, 213), 0);
  EXPECT_EQ(up.pixel(k_red_x, 214), 4);
  EXPECT_EQ(up.pixel(k_red_x, 277), 4);
  const std::vector<int> tens = cell(up, 31), ones = cell(up, 32);
  EXPECT_EQ(tens, ones) << "\"33\"";
  EXPECT_EQ(tens, cell(open, 31));
  EXPECT_GT(count_in(tens, 4), 0);
  EXPECT_EQ(count_in(tens, 4) + count_in(tens, 0), 128);
  // Marked: the outer frame in the channel colour, the inner one and the value box white.
  EXPECT_EQ(up.pixel(228, 155), 4);
  EXPECT_EQ(up.pixel(231, 158), 15);
  EXPECT_EQ(up.pixel(228, 297), 15);
  EXPECT_EQ(up.pixel(280, 297), 2);

  // Left selects blue without redrawing a bar or a value: blue's bar keeps its first top.
  const Screenshot left = shot_of(r, "left.png");
  EXPECT_EQ(left.pixel(228, 155), 15);
  EXPECT_EQ(left.pixel(228, 297), 15) << "a value box stays white";
  EXPECT_EQ(left.pixel(332, 155), 1);
  EXPECT_EQ(left.pixel(332, 297), 15);
  EXPECT_EQ(left.pixel(k_blue_x, 206), 1);
  EXPECT_EQ(cell(left, 44), cell(open, 44));
  EXPECT_EQ(cell(left, 45), cell(open, 45));
  EXPECT_EQ(differing(left, up, 238, 160, 258, 280), 0);
}

TEST(CustomColors, a_value_below_10_has_a_leading_blank_and_high_bars_leave_their_top_rows) {
  RunResult r = run_script(after_title() + pick(2) + k_open + keys("Down*23") + "screenshot nine.png\n" +
                           keys("Up*49") + "screenshot high.png\n" + keys("Down") +
                           "screenshot lower.png\nstate lower.json\nkey Esc\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot nine = shot_of(r, "nine.png");
  EXPECT_EQ(count_in(cell(nine, 31), 0), 128) << "the blank";
  EXPECT_GT(count_in(cell(nine, 32), 4), 0);
  // 58: the top at 164 lies above the cleared rows 165 to 277, so going down leaves it.
  const Screenshot high = shot_of(r, "high.png"), lower = shot_of(r, "lower.png");
  EXPECT_EQ(state_of(r, "lower.json")["r"].as_int(), 57);
  EXPECT_EQ(high.pixel(k_red_x, 164), 4);
  EXPECT_EQ(high.pixel(k_red_x, 163), 0);
  EXPECT_EQ(lower.pixel(k_red_x, 164), 4);
  EXPECT_EQ(lower.pixel(k_red_x, 165), 0);
  EXPECT_EQ(lower.pixel(k_red_x, 166), 4);
}

// The box pinned by palette index after a few keys: frames, bars, value boxes, values, title.
TEST(CustomColors, box_is_pinned_as_a_golden_image) {
  RunResult r = run_script(after_title() + pick(2) + k_open + keys("Up*3 Right Down*25 Right") +
                           "screenshot open.png\nkey Esc\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(compare_golden("custom_colors_box", crop(shot_of(r, "open.png"), 200, 100, 400, 400)));
}

// Before any colour was picked, draw_color is 0: the dialog mixes the background.
TEST(CustomColors, before_any_pick_it_mixes_index_0) {
  RunResult r = run_script(after_title() + k_open + keys("Up") + "key Esc\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.state && r.screenshot);
  EXPECT_EQ((*r.state)["palette"][0].as_int64(), value_of({33, 32, 32}));
  EXPECT_EQ((*r.state)["c_array"][0].as_int64(), 0);
  EXPECT_EQ((*r.state)["current_color"].as_int(), 9);
  const auto rgb = r.screenshot->palette.at(0);
  EXPECT_EQ(rgb[0], 134);
  EXPECT_EQ(rgb[1], 130);
  // The dialog leaves the cursor hidden; the main loop's readout shows it again, since the mouse
  // reset of the first key read moved it into the drawing area.
  EXPECT_TRUE((*r.state)["cursor_shown"].boolean);
}

// A pattern that Alt-F4 selected (here the table's all-zero mask, before the editor ever ran)
// would hide the bars: the box is drawn solid, and the selection is there again afterwards.
TEST(CustomColors, the_box_is_solid_under_a_selected_pattern_which_stays_selected) {
  RunResult r = run_script(after_title() + pick(2) + "key Alt+F4\nwait idle\n" + k_open +
                           "screenshot open.png\nkey Esc\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot open = shot_of(r, "open.png");
  EXPECT_EQ(open.count(15, 200, 100, 204, 400), 5 * 301);
  EXPECT_EQ(open.count(4, 238, 206, 258, 277), 21 * 72);
  ASSERT_TRUE(r.state);
  ASSERT_EQ((*r.state)["fillmask"].array.size(), 8u);
  for (const Json& row : (*r.state)["fillmask"].array) EXPECT_EQ(row.as_int(), 0);
}

// Mouse motion counts as arrow keys, a left click as Enter and a right click as Esc. The click
// that closes the box acts on nothing else, though its button is still down when it closes.
TEST(CustomColors, the_mouse_moves_like_the_arrows_and_a_click_closes_the_box) {
  struct Case {
    const char* what;
    std::string input;
    Mix mix;
  };
  const std::vector<Case> cases = {
      {"up", "mickeys 0 -21\nwait idle\n", {33, 32, 32}},
      {"down", "mickeys 0 21\nwait idle\n", {31, 32, 32}},
      {"right, then up", "mickeys 31 0\nwait idle\nmickeys 0 -21\nwait idle\n", {32, 33, 32}},
      {"left, then up", "mickeys -31 0\nwait idle\nmickeys 0 -21\nwait idle\n", {32, 32, 33}},
      {"not far enough", "mickeys 30 -20\nwait idle\n", {32, 32, 32}},
  };
  const std::string before = after_title() + pick(3) + "key R\nwait idle\n";
  RunResult never = run_script(before + "wait 300ms\n");
  ASSERT_EQ(never.status, 0) << never.err;
  for (const Case& c : cases) {
    for (const char* button : {"left", "right"}) {
      const std::string what = std::string(c.what) + ", " + button + " click";
      RunResult r = run_script(before + k_open + c.input + "click " + button + "\nwait idle\n");
      ASSERT_EQ(r.status, 0) << what << r.err;
      ASSERT_TRUE(r.state && r.screenshot) << what;
      EXPECT_EQ((*r.state)["palette"][3].as_int64(), value_of(c.mix)) << what;
      EXPECT_EQ((*r.state)["MX"].as_int(), 369) << what << ": the focus point stays";
      EXPECT_EQ(differing_but_readout(*r.screenshot, *never.screenshot), 0) << what;
    }
  }
}

}  // namespace
}  // namespace e2e
