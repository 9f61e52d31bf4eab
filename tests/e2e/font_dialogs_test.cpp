// The top strip's dispatch and the font and size dialogs seen from outside: which press opens
// which dialog, every key of their tables, the fonts they leave, and the screen put back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using namespace text;

// The frame colour of each dialog at a point only that dialog covers.
bool font_dialog_shown(const Screenshot& s) { return s.pixel(126, 200) == 7 && s.pixel(127, 200) == 12; }
bool size_dialog_shown(const Screenshot& s) { return s.pixel(236, 140) == 8 && s.pixel(240, 140) == 7; }
bool vector_dialog_shown(const Screenshot& s) { return s.pixel(301, 300) == 15 && s.pixel(303, 300) == 0; }

TEST(StripDispatch, each_box_opens_its_dialog_with_either_button_and_borders_gaps_and_colors_open_nothing) {
  struct Row {
    int x, y;
    const char* button;
    int opens;  // 0 nothing, 1 fonts, 2 sizes, 3 vectors
  };
  const std::vector<Row> rows = {
      {175, 20, "left", 1}, {126, 33, "right", 1}, {280, 0, "left", 2},  {334, 20, "right", 2},
      {400, 5, "left", 3},  {444, 30, "right", 3}, {125, 20, "left", 0}, {225, 20, "right", 0},
      {235, 20, "left", 0}, {335, 20, "left", 0},  {345, 20, "right", 0}, {445, 20, "left", 0},
      {230, 20, "left", 0}, {500, 20, "left", 0},  {500, 20, "right", 0}, {120, 20, "left", 0},
      {50, 20, "right", 0},  // the Patterns box takes the left button only
  };
  const std::string start = with_background() + "move 600 300\nwait idle\n";
  RunResult base = run_script(start);
  ASSERT_TRUE(base.screenshot) << base.err;
  for (const Row& row : rows) {
    // Esc closes whichever dialog opened.
    RunResult r = run_script(start + click(row.x, row.y, row.button) + k_settle +
                             "screenshot open.png\n" + (row.opens ? "key Esc\n" : "") + k_settle +
                             "move 600 300\nwait idle\n");
    const std::string name = std::to_string(row.x) + "," + std::to_string(row.y) + " " + row.button;
    ASSERT_EQ(r.status, 0) << name << r.err;
    const Screenshot open = shot_of(r, "open.png");
    EXPECT_EQ(font_dialog_shown(open), row.opens == 1) << name;
    EXPECT_EQ(size_dialog_shown(open), row.opens == 2) << name;
    EXPECT_EQ(vector_dialog_shown(open), row.opens == 3) << name;
    // Every dialog puts the screen back exactly.
    EXPECT_EQ(differing(*r.screenshot, *base.screenshot), 0) << name;
    EXPECT_EQ((*r.state)["type"].as_int(), code(Tool::filled_rectangle)) << name;
    EXPECT_EQ((*r.state)["current_color"].as_int(), k_text_color) << name;
  }
}

TEST(FontDialog, each_key_picks_its_face_esc_keeps_font1_and_the_screen_is_put_back) {
  struct Row {
    const char* key;
    int font1;         // afterwards
    const char* face;  // current afterwards
    bool beeps;
  };
  // Size 5 asks for 18 pixels; Esc leaves the last sample's font, Roman at size 8.
  const std::vector<Row> rows = {
      {"c", 1, "Courier", false}, {"C", 1, "Courier", false}, {"h", 2, "Helv", false},
      {"H", 2, "Helv", false},    {"t", 3, "Tms Rmn", false}, {"T", 3, "Tms Rmn", false},
      {"m", 4, "Modern", false},  {"M", 4, "Modern", false},  {"s", 5, "Script", false},
      {"S", 5, "Script", false},  {"r", 6, "Roman", false},   {"R", 6, "Roman", false},
      {"Esc", 6, "Roman", false}, {"Up", 1, "Courier", false}, {"x", 1, "Courier", true},
      {"Esc", 1, "Roman", false},
  };
  std::string script = with_background() + "move 600 300\nwait idle\nscreenshot before.png\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string n = std::to_string(i);
    script += open_fonts() + "screenshot open" + n + ".png\nkey " + rows[i].key + "\n" + k_settle +
              "move 600 300\nwait idle\nscreenshot after" + n + ".png\nstate after" + n + ".json\n";
  }
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot before = shot_of(r, "before.png");
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string n = std::to_string(i);
    const Json s = state_of(r, "after" + n + ".json");
    EXPECT_TRUE(font_dialog_shown(shot_of(r, "open" + n + ".png"))) << i << rows[i].key;
    EXPECT_EQ(differing(before, shot_of(r, "after" + n + ".png")), 0) << i << rows[i].key;
    EXPECT_EQ(s["font1"].as_int(), rows[i].font1) << i << rows[i].key;
    EXPECT_EQ(s["font"]["face"].string, rows[i].face) << i << rows[i].key;
    if (std::string(rows[i].key) != "Esc") {
      EXPECT_EQ(s["font"]["pixheight"].as_int(), 18) << i << rows[i].key;
    }
    EXPECT_EQ(s["current_color"].as_int(), k_text_color) << i << rows[i].key;
    EXPECT_EQ(s["text_vector"][0].as_int(), 1) << i;
  }
  // "Up" and "x" beep; the others do not.
  EXPECT_EQ(beeps(r.audio, 765), 2);
}

TEST(FontDialog, x_and_home_show_it_without_choosing_a_font) {
  for (const char* open : {"x", "Home"}) {
    RunResult r = run_script(with_background() + "move 600 300\nwait idle\nscreenshot before.png\nkey " +
                             open + "\n" + k_settle + "screenshot open.png\nkey h\n" + k_settle);
    ASSERT_EQ(r.status, 0) << open << r.err;
    EXPECT_TRUE(font_dialog_shown(shot_of(r, "open.png"))) << open;
    // The screen right of the tool column (whose shape box every key redraws) is as before.
    EXPECT_EQ(differing(shot_of(r, "before.png"), *r.screenshot, 100, 0, 639, 479), 0) << open;
    EXPECT_EQ((*r.state)["font1"].as_int(), 3) << open;
    // No font is applied: the dialog's last sample font stays.
    EXPECT_EQ((*r.state)["font"]["face"].string, "Roman") << open;
    EXPECT_EQ((*r.state)["current_color"].as_int(), k_text_color) << open;
    EXPECT_EQ(count_warbles(r.audio), 0) << open;
  }
}

// Unlike the size dialog, the font dialog does not give a chosen direction back: text after it
// runs across again, however the dialog was opened or left.
TEST(FontDialog, sets_the_text_direction_back_to_across_however_it_is_opened_or_left) {
  const std::vector<std::string> sessions = {open_fonts() + "key h\n", open_fonts() + "key Esc\n",
                                             "key x\nwait idle\nkey Esc\n", "key Home\nwait idle\nkey q\n"};
  for (const std::string& session : sessions) {
    RunResult r = run_script(with_background() + open_vectors() + "key Down\nkey Down\nkey Enter\n" + k_settle +
                             "state turned.json\n" + session + k_settle);
    ASSERT_EQ(r.status, 0) << session << r.err;
    EXPECT_EQ(state_of(r, "turned.json")["text_vector"][0].as_int(), -1) << session;
    EXPECT_EQ((*r.state)["text_vector"][0].as_int(), 1) << session;
    EXPECT_EQ((*r.state)["text_vector"][1].as_int(), 0) << session;
  }
}

TEST(FontDialog, is_drawn_as_its_golden_picture_with_samples_placed_by_the_font_heights) {
  RunResult r = run_script(with_background() + open_fonts() + "screenshot open.png\nkey Esc\n" + k_settle);
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot open = shot_of(r, "open.png");
  EXPECT_TRUE(compare_golden("font_dialog", crop(open, 125, 45, 325, 350)));
  // Heights 25, 25, 25, 42 and 30 put Roman's pen at y 220 and the hint box 45 below it.
  EXPECT_EQ(open.pixel(130, 265), 11);
  EXPECT_EQ(open.pixel(130, 264), 7);
}

TEST(SizeDialog, digits_and_arrows_set_the_size_within_its_limits_and_esc_keeps_a_change) {
  struct Row {
    std::vector<std::string> keys;  // Enter or Esc last
    int size;                       // afterwards
    int pixheight;                  // of font 3 at that size
    int beeps;
  };
  const std::vector<Row> rows = {
      {{"Down", "Down", "Down", "Down", "Enter"}, 2, 10, 0},  // the arrow stops at 2
      {{"1", "Down", "Enter"}, 1, 8, 0},                      // 1 by its digit only; h4 fits 8
      {{"Up", "Up", "Enter"}, 3, 12, 0},
      {{"9", "Up", "Enter"}, 9, 38, 0},
      {{"Down", "Esc"}, 8, 30, 0},
      {{"q", "0", "Left", "Esc"}, 8, 30, 3},
  };
  std::string script = with_background() + "move 600 300\nwait idle\nscreenshot before.png\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string n = std::to_string(i);
    script += open_sizes() + keys(rows[i].keys) + k_settle + "move 600 300\nwait idle\nscreenshot after" + n +
              ".png\nstate after" + n + ".json\n";
  }
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot before = shot_of(r, "before.png");
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string n = std::to_string(i);
    const Json s = state_of(r, "after" + n + ".json");
    EXPECT_EQ(differing(before, shot_of(r, "after" + n + ".png")), 0) << i;
    EXPECT_EQ(s["size"].as_int(), rows[i].size) << i;
    EXPECT_EQ(s["font"]["face"].string, "Tms Rmn") << i;
    EXPECT_EQ(s["font"]["pixheight"].as_int(), rows[i].pixheight) << i;
    EXPECT_EQ(s["current_color"].as_int(), k_text_color) << i;
  }
  EXPECT_EQ(beeps(r.audio, 500), 3);
}

TEST(SizeDialog, shows_the_current_size_as_its_golden_picture) {
  RunResult r = run_script(with_background() + open_sizes() + "key Down\n" + k_settle +
                           "screenshot open.png\nkey Enter\n" + k_settle);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(compare_golden("size_dialog", crop(shot_of(r, "open.png"), 235, 50, 485, 150)));
}

// A cancelled font dialog keeps font1, so the size dialog after it applies a font it knows and
// no font message waits for a key.
TEST(SizeDialog, after_a_cancelled_font_dialog_applies_the_kept_font) {
  RunResult r = run_script(with_background() + "move 600 300\nwait idle\nscreenshot before.png\n" +
                           open_fonts() + "key Esc\n" + k_settle + open_sizes() + "key 2\nkey Enter\n" +
                           k_settle + "move 600 300\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ((*r.state)["font1"].as_int(), 3);
  EXPECT_EQ((*r.state)["size"].as_int(), 2);
  EXPECT_EQ((*r.state)["font"]["face"].string, "Tms Rmn");
  EXPECT_EQ((*r.state)["font"]["pixheight"].as_int(), 10);
  EXPECT_EQ(differing(shot_of(r, "before.png"), *r.screenshot), 0);
}

// Its texts are written across even after another direction was chosen, so nothing lands
// outside the box; the chosen direction stays for the text tool.
TEST(SizeDialog, writes_across_whatever_the_text_vector_and_keeps_it) {
  for (const char* turn : {"Down\nkey Down", "Right", "Down\nkey Left"}) {
    RunResult r = run_script(with_background() + open_vectors() + "key " + turn + "\nkey Enter\n" + k_settle +
                             "move 600 300\nwait idle\nscreenshot before.png\nstate before.json\n" +
                             open_sizes() + "screenshot open.png\nkey 3\nkey Enter\n" + k_settle +
                             "move 600 300\nwait idle\n");
    ASSERT_EQ(r.status, 0) << turn << r.err;
    const Screenshot before = shot_of(r, "before.png");
    // Above the colour bar (and its readout, which the press changed) only the box differs.
    EXPECT_EQ(differing(before, shot_of(r, "open.png"), 0, 0, 639, 440) -
                  differing(before, shot_of(r, "open.png"), 235, 50, 485, 150),
              0)
        << turn;
    EXPECT_EQ(differing(before, *r.screenshot), 0) << turn;
    EXPECT_EQ(dump(state_of(r, "before.json")["text_vector"]), dump((*r.state)["text_vector"])) << turn;
  }
}

}  // namespace
}  // namespace e2e
