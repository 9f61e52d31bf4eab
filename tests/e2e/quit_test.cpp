// The quit prompt seen from outside: yes ends the program (grey background, siren, text mode,
// status 0), no puts the screen and the tool back exactly, every other byte warbles; the
// preview's label lies over its question mark.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr int64_t k_grey = 0x2A2A2A;

// Tool 5, a filled rectangle reaching under the prompt's box, and mask ipick selected.
std::string with_figure_under_the_box() {
  return std::string(k_start) +
         "key R\nwait idle\nclick left 520 300\nwait idle\nkey Alt+F4\nwait idle\n";
}

bool box_shown(const Screenshot& s) {
  return !s.indices.empty() && s.pixel(202, 202) == 7 && s.pixel(205, 225) == 15 &&
         s.count(7, 200, 200, 600, 250) > 10000;
}

// Sweeps of the siren: each rises to about 2000 Hz in small steps once and falls again (the
// warble's single 2000 Hz tone is no sweep).
int siren_sweeps(const std::vector<AudioEntry>& audio) {
  int n = 0;
  for (size_t i = 1; i + 1 < audio.size(); ++i) {
    const double rise = audio[i].hz - audio[i - 1].hz, fall = audio[i].hz - audio[i + 1].hz;
    n += audio[i].hz > 1900 && rise >= 0 && rise < 20 && fall > 0 && fall < 20;
  }
  return n;
}

struct Answer {
  const char* key;  // as the script names it
  int warbles;      // the leading 0 of an extended key is refused
};

TEST(QuitPrompt, yes_turns_black_grey_sounds_the_siren_and_ends_the_program_with_status_0) {
  const std::vector<Answer> answers = {
      {"y", 0}, {"Y", 0},
      {"Shift+F6", 1},  // 0 then 0x59 "Y"
      {"Alt+2", 1},     // 0 then 0x79 "y"
  };
  for (const Answer& a : answers) {
    RunResult r = run_script(with_figure_under_the_box() + "key Esc\nwait idle\nkey " + a.key +
                             "\nwait 3s\nkey h\nwait idle\n");
    ASSERT_EQ(r.status, 0) << a.key << r.err;
    EXPECT_EQ(count_warbles(r.audio), a.warbles) << a.key;
    EXPECT_EQ(siren_sweeps(r.audio), 2) << a.key;
    ASSERT_FALSE(r.audio.empty());
    EXPECT_EQ(r.audio.back().hz, 0.0) << a.key;

    ASSERT_TRUE(r.state) << a.key;
    const Json& s = *r.state;
    EXPECT_EQ(s["esc_flag"].as_int(), 1) << a.key;
    EXPECT_EQ(s["video_mode"].string, "text") << a.key;
    EXPECT_TRUE(s["font"].is_null()) << a.key;  // the fonts were unregistered
    EXPECT_EQ(s["palette"][0].as_int64(), k_grey) << a.key;
    EXPECT_FALSE(s["cursor_shown"].boolean) << a.key;

    // The last graphics screen: the box stayed, and everything black there shows grey.
    ASSERT_TRUE(r.screenshot) << a.key;
    EXPECT_TRUE(box_shown(*r.screenshot)) << a.key;
    const std::array<uint8_t, 3> grey = {170, 170, 170};
    EXPECT_EQ(r.screenshot->palette.at(0), grey) << a.key;
  }
}

TEST(QuitPrompt, no_puts_back_the_screen_under_the_box_and_the_tool_it_was_asked_from) {
  struct Row {
    const char* opener;  // script lines that place the mouse and ask to quit
    Answer answer;
  };
  const std::vector<Row> rows = {
      {"move 600 100\nwait idle\nscreenshot before.png\nstate before.json\nkey Esc\n", {"n", 0}},
      {"move 600 100\nwait idle\nscreenshot before.png\nstate before.json\nkey Esc\n", {"N", 0}},
      // 0 then 0x6E "n"
      {"move 600 100\nwait idle\nscreenshot before.png\nstate before.json\nkey Esc\n", {"Alt+F7", 1}},
      // The Quit button
      {"move 30 215\nwait idle\nscreenshot before.png\nstate before.json\nclick left 30 215\n",
       {"n", 0}},
  };
  for (const Row& row : rows) {
    const std::string name = std::string(row.opener) + row.answer.key;
    RunResult r = run_script(with_figure_under_the_box() + row.opener +
                             "wait idle\nscreenshot asking.png\nstate asking.json\nkey " +
                             row.answer.key + "\nwait idle\nscreenshot after.png\n"
                             "state after.json\nkey F6\nwait idle\nstate later.json\n");
    ASSERT_EQ(r.status, 0) << name << r.err;
    Screenshot before = shot_of(r, "before.png");
    Screenshot after = shot_of(r, "after.png");
    EXPECT_GT(before.count(k_start_color, 200, 200, 600, 250), 3000) << name;
    EXPECT_TRUE(box_shown(shot_of(r, "asking.png"))) << name;
    EXPECT_FALSE(state_of(r, "asking.json")["cursor_shown"].boolean) << name;
    EXPECT_EQ(differing(after, before, 200, 200, 600, 250), 0) << name;
    EXPECT_EQ(differing(after, before), differing(after, before, 12, 425, 55, 468)) << name;
    // The filled-rectangle preview is back, in white: the quit preview left colour 15 current.
    EXPECT_EQ(after.count(15, 17, 430, 50, 463), 34 * 34) << name;
    EXPECT_EQ(count_warbles(r.audio), row.answer.warbles) << name;

    Json after_state = state_of(r, "after.json");
    EXPECT_EQ(after_state["type"].as_int(), code(Tool::filled_rectangle)) << name;
    EXPECT_EQ(after_state["esc_flag"].as_int(), 0) << name;
    EXPECT_EQ(after_state["cursor_shown"].boolean, state_of(r, "before.json")["cursor_shown"].boolean)
        << name;
    EXPECT_TRUE(after_state["fillmask"].is_null()) << name;  // the mask of Alt-F4 is dropped
    EXPECT_EQ(after_state["current_color"].as_int(), 15) << name;
    EXPECT_EQ(after_state["palette"][0].as_int64(), 0) << name;
    // The program goes on, and the prompt does not come back.
    Json later = state_of(r, "later.json");
    EXPECT_EQ(later["mirror_on"].as_int(), 0) << name;
    EXPECT_EQ(later["type"].as_int(), code(Tool::filled_rectangle)) << name;
    EXPECT_EQ(later["video_mode"].string, "graphics") << name;
  }
}

TEST(QuitPrompt, every_other_byte_warbles_and_the_prompt_stays_open) {
  RunResult r = run_script(with_figure_under_the_box() +
                           "key Esc\nwait idle\n"
                           "key Enter\nwait idle\nkey Esc\nwait idle\nkey q\nwait idle\n"
                           "key Space\nwait idle\nkey 1\nwait idle\nkey Backspace\nwait idle\n"
                           "screenshot still.png\nstate still.json\nkey n\nwait idle\n"
                           "state after.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_warbles(r.audio), 6);
  EXPECT_TRUE(box_shown(shot_of(r, "still.png")));
  EXPECT_FALSE(state_of(r, "still.json")["cursor_shown"].boolean);
  EXPECT_EQ(state_of(r, "after.json")["type"].as_int(), code(Tool::filled_rectangle));
  EXPECT_EQ(state_of(r, "after.json")["video_mode"].string, "graphics");
}

// The box's frame and its one line of text in font 3 at size 5, pinned as pixels.
TEST(QuitPrompt, box_shows_its_frame_and_question_in_their_font_colours_and_places) {
  RunResult r = run_script(after_title() + "key Esc\nwait idle\n"
                           "screenshot asking.png\nkey n\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Screenshot box = crop(shot_of(r, "asking.png"), 200, 200, 600, 250);
  EXPECT_TRUE(compare_golden("quit_prompt_box", box));
}

TEST(QuitPreview, the_white_quit_label_lies_whole_over_the_red_question_mark) {
  // Esc's preview, seen while the prompt waits. Its "Quit" is the tool button's "Quit" (same
  // font and size) moved from (10, 205) to (14, 435); every one of its pixels must be white,
  // so it was drawn after the red "?" and not under it.
  RunResult r = run_script(after_title() + "key Esc\nwait idle\nscreenshot prompt.png\nkey n\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<Screenshot> s = r.read_screenshot("prompt.png");
  ASSERT_TRUE(s);
  int white = 0;
  for (int y = 195; y < 237; ++y) {
    for (int x = 11; x < 53; ++x) {
      if (s->pixel(x, y) != 15) continue;
      const int px = x + 4, py = y + 230;
      if (px > 54 || py < 426 || py > 467) continue;  // outside the shape box's inside
      ++white;
      EXPECT_EQ(s->pixel(px, py), 15) << px << "," << py;
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_GT(s->count(12, 13, 426, 54, 467), 20);  // the "?" shows around it
}

}  // namespace
}  // namespace e2e
