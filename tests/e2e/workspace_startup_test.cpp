// The workspace as start-up draws it, and the title animation that runs until a key is waiting:
// with index 1 left alone (F3), and its XOR copy coming back after its x wraps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {
namespace {

struct Probe {
  const char* what;
  int x, y;
  int index;
};

TEST(Workspace, start_up_draws_frames_buttons_icons_swatches_boxes_and_strip) {
  RunResult r = run_script(after_title());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.screenshot);
  const Screenshot& s = *r.screenshot;
  const Probe probes[] = {
      {"screen frame", 0, 0, 15},
      {"screen frame bottom right", 639, 479, 15},
      {"drawing area frame", k_area_left, k_area_top, 15},
      {"drawing area frame far corner", k_area_right, k_area_bottom, 15},
      {"drawing area inside", 200, 100, 0},
      {"colour bar frame", 106, 445, 15},
      {"tool column frame", 8, 472, 15},
      {"button fill", 12, 52, 8},
      {"button outline", 10, 50, 7},
      {"quit button outline", 96, 237, 7},
      {"rectangle icon", 20, 60, 15},
      {"line icon", 15, 103, 15},
      {"filled rectangle icon in white", 30, 165, 15},
      {"solid ellipse icon in white", 76, 167, 15},
      {"shape box outline", 12, 425, 7},
      {"shape box fill", 14, 427, 8},
      {"rectangle preview", 17, 430, 15},
      {"rectangle preview inside", 30, 440, 8},
      {"swatch 0 outline", 274, 448, 15},
      {"swatch 0 inside", 285, 458, 0},
      {"swatch 1", 297, 449, 1},
      {"gap after swatch 1", 317, 458, 0},
      {"swatch 8", 460, 458, 8},
      {"swatch 15", 624, 468, 15},
      {"drawing colour box", 111, 449, 1},
      {"border colour box", 160, 469, 1},
      {"strip background", 120, 20, 0},
      {"Fonts box", 130, 30, 7},
      {"Fonts border", 125, 11, 15},
      {"Fonts inner border", 127, 13, 15},
      {"Patterns box", 20, 30, 7},
      {"Colors box", 553, 20, 15},
  };
  for (const Probe& p : probes) EXPECT_EQ(s.pixel(p.x, p.y), p.index) << p.what;
  for (int i = 1; i <= 15; ++i) {
    EXPECT_EQ(s.count(i, 275 + 22 * i, 449, 294 + 22 * i, 468), 400) << "swatch " << i;
  }
  // The focus cross: one dot in sixteen along both lines, in light red.
  EXPECT_NEAR(s.count(12, 369, 46, 369, 439), 394 / 16, 2);
  EXPECT_NEAR(s.count(12, 107, 242, 631, 242), 525 / 16, 2);
  // 49 random dots of the brush icon (some may fall on the same pixel).
  EXPECT_GE(s.count(15, 60, 201, 92, 233), 40);
  // The labels are black on the strip's grey boxes; the strip is drawn over the resting title.
  EXPECT_GT(s.count(0, 127, 13, 223, 33), 0);
  EXPECT_EQ(s.count(1, 10, 10, 600, 36), 0);
}

TEST(Workspace, start_up_state_has_the_initial_globals_and_colour_9_current) {
  RunResult r = run_script(after_title());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.state);
  const Json& st = *r.state;
  const std::pair<const char*, int> expected[] = {
      {"XSCREEN", 263}, {"YSCREEN", 193}, {"MX", 369},        {"MY", 242},
      {"size", 5},      {"font1", 3},     {"ipick", 1},       {"fill_on", 0},
      {"bshape", 1},    {"bsize", 10},    {"clearscreen", 0}, {"soundon", 0},
      {"mirror_on", 1}, {"scroll_flag", 1}, {"oldcolor", 1},  {"border", 15},
      {"mtype", 1},     {"saved_linestyle", 0xFFFF}, {"draw_color", 0}, {"esc_flag", 0},
      {"type", code(Tool::lined_rectangle)}, {"oldtype", code(Tool::lined_rectangle)},
      {"current_color", 9},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(st[key].as_int(), value) << key;
  ASSERT_EQ(st["color_used"].array.size(), 16u);
  for (const Json& used : st["color_used"].array) EXPECT_EQ(used.as_int(), 0);
  for (const char* ch : {"r", "g", "b"}) {
    EXPECT_GE(st[ch].as_int(), 0) << ch;
    EXPECT_LE(st[ch].as_int(), 64) << ch;
  }
  EXPECT_TRUE(st["cursor_shown"].boolean);
  // The records of the library: the fill patterns are zero until made, the palette tables are
  // the standard palette, the video configuration and font are those of start-up.
  ASSERT_EQ(st["fillmask_table"].array.size(), 40u);
  for (const Json& byte : st["fillmask_table"].array) EXPECT_EQ(byte.as_int(), 0);
  ASSERT_EQ(st["c_array3"].array.size(), 16u);
  EXPECT_EQ(st["c_array3"][9].as_int64(), 0x3F1515);
  EXPECT_EQ(st["video_config"]["numxpixels"].as_int(), 640);
  EXPECT_EQ(st["video_config"]["numtextrows"].as_int(), 30);
  EXPECT_EQ(st["video_config"]["numcolors"].as_int(), 16);
  EXPECT_EQ(st["font_info"]["facename"].string, "Helv");  // the strip's font 2 was set last
  EXPECT_EQ(st["font_info"]["pixheight"].as_int(), st["font"]["pixheight"].as_int());
}

TEST(Workspace, start_up_scene_matches_its_golden_image) {
  RunResult r = run_script(after_title() + "move 369 242\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.screenshot);
  EXPECT_TRUE(compare_golden("workspace_start_up", *r.screenshot));
}

TEST(Title, sweep_recolours_palette_entries_and_records_them_until_a_key_stops_it) {
  RunResult r = run_script("wait 1200ms\nscreenshot mid.png\nstate mid.json\nkey r\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<Json> mid = r.read_state("mid.json");
  ASSERT_TRUE(mid);
  const Json& palette = (*mid)["palette"];
  const Json& c_array = (*mid)["c_array"];
  ASSERT_EQ(palette.array.size(), 16u);
  // The first sweep recolours index 2; index 1, the title's, follows the walk while scroll_flag
  // is set, so it shows the colour last recorded for the index of the running sweep.
  EXPECT_NE(c_array[2].as_int64(), 0x002A00);
  EXPECT_NE(palette[1].as_int64(), 0x2A0000);
  int followed = 0;
  for (size_t k = 2; k < 16; ++k) followed += c_array[k].as_int64() == palette[1].as_int64();
  EXPECT_GE(followed, 1);
  EXPECT_EQ(palette[0].as_int64(), 0);
  std::optional<Screenshot> shot = r.read_screenshot("mid.png");
  ASSERT_TRUE(shot);
  EXPECT_GT(shot->count(1, 9, 9, 631, 39), 0);  // the moving title in the band
  // After the key the standard palette is back, while c_array keeps the walk's colours.
  ASSERT_TRUE(r.state);
  EXPECT_EQ((*r.state)["palette"][2].as_int64(), 0x002A00);
  EXPECT_NE((*r.state)["c_array"][2].as_int64(), 0x002A00);
}

TEST(Title, the_key_that_stops_it_is_carried_out_next) {
  // Esc ends the animation and then opens the quit prompt; "y" confirms it.
  RunResult quit = run_script("wait 1s\nkey Esc\nwait idle\nscreenshot prompt.png\nkey y\nwait idle\n");
  EXPECT_EQ(quit.status, 0) << quit.err;
  ASSERT_TRUE(quit.state);
  EXPECT_EQ((*quit.state)["esc_flag"].as_int(), 1);
  std::optional<Screenshot> prompt = quit.read_screenshot("prompt.png");
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->pixel(202, 202), 7);  // the prompt's box
  EXPECT_EQ(prompt->pixel(300, 140), 0);

  // "g" ends it and chooses tool 7: the shape box empties.
  RunResult g = run_script("wait 1s\nkey g\nwait idle\n");
  ASSERT_TRUE(g.state);
  EXPECT_EQ((*g.state)["type"].as_int(), code(Tool::no_tool));
  ASSERT_TRUE(g.screenshot);
  EXPECT_EQ(g.screenshot->count(15, 13, 426, 54, 467), 0);
}

TEST(Title, a_key_waiting_at_once_stops_it_before_any_sweep) {
  RunResult r = run_script("key r\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.state);
  // No sweep ran: c_array is still the standard palette, the walk untouched.
  const Json& c_array = (*r.state)["c_array"];
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(c_array[i].as_int64(), (*r.state)["palette"][i].as_int64()) << i;
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(StartUpFailure, no_font_registered_shows_the_message_in_graphics_mode_until_a_key) {
  const std::string script = "wait 500ms\ntype \"nowhere\"\nkey Enter\nwait idle\nkey a\nwait idle\n";
  RunResult r = run_script(script, {"--fonts", "no-such-dir"});
  EXPECT_EQ(r.status, 1) << r.err;
  ASSERT_TRUE(r.state);
  EXPECT_EQ((*r.state)["video_mode"].string, "graphics");
  ASSERT_TRUE(r.screenshot);
  // The message's lines in light red text cells, below the prompt for a directory.
  EXPECT_GT(r.screenshot->count(12, 0, 64, 639, 127), 200);
  EXPECT_EQ(r.screenshot->count(15, 0, 160, 639, 479), 0);  // no workspace was drawn
}

TEST(Title, with_scroll_flag_cleared_index_1_keeps_its_colour_until_its_own_sweep) {
  // F3 clears the flag, F2 replays the animation; a state every 600 ms.
  std::string script = after_title() + "key F3\nwait idle\nkey F2\n";
  constexpr int k_snapshots = 25;
  for (int i = 0; i < k_snapshots; ++i) script += "wait 600ms\nstate t" + std::to_string(i) + ".json\n";
  script += "key r\nwait idle\n";
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;

  bool saw_index_1 = false;
  for (int i = 0; i < k_snapshots; ++i) {
    const Json s = state_of(r, "t" + std::to_string(i) + ".json");
    ASSERT_EQ(s["scroll_flag"].as_int(), 0);
    // The sweeps recolour 2, 3, ..., 15 and then 1: the recorded indices are always a run
    // from 2 upwards, joined by 1 only once 15 is done; 0 is never touched.
    const std::vector<int> recorded = changed_from_standard(s, "c_array");
    ASSERT_FALSE(recorded.empty()) << i;
    const bool has_1 = recorded.front() == 1;
    const int first = has_1 ? 1 : 2;
    for (size_t k = 0; k < recorded.size(); ++k) {
      EXPECT_EQ(recorded[k], first + static_cast<int>(k)) << "snapshot " << i;
    }
    if (has_1) {
      EXPECT_EQ(recorded.back(), 15) << i;
      saw_index_1 = true;
    } else if (recorded.back() < 15) {
      // Until its own sweep, the title's index keeps the standard colour.
      EXPECT_EQ(s["palette"][1].as_int64(), k_standard_palette[1]) << "snapshot " << i;
    }
  }
  EXPECT_TRUE(saw_index_1);
  // The end of the animation loads the standard palette; the record keeps the walk's colours.
  EXPECT_TRUE(changed_from_standard(*r.state, "palette").empty());
  EXPECT_EQ(changed_from_standard(*r.state, "c_array").size(), 15u);
}

TEST(Title, the_xor_copy_comes_back_from_the_left_once_its_16_bit_x_has_wrapped) {
  // The copy's x grows by 5 a step over all sweeps: past 32767 it wraps to about -32768 and
  // some 13,100 steps after the start it is on the screen again at the left. The band's
  // columns 9..14 are otherwise never drawn on: the moving title starts at x = 10 with a space.
  std::string script = "wait 100s\n";
  constexpr int k_shots = 400;
  for (int i = 0; i < k_shots; ++i) script += "wait 500ms\nscreenshot w" + std::to_string(i) + ".png\n";
  script += "key r\nwait idle\n";
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  int first_back = -1;
  for (int i = 0; i < k_shots && first_back < 0; ++i) {
    std::optional<Screenshot> s = r.read_screenshot("w" + std::to_string(i) + ".png");
    ASSERT_TRUE(s) << i;
    if (s->count(0, 9, 12, 14, 37) < 6 * 26) first_back = i;
  }
  EXPECT_GE(first_back, 0) << "the copy never came back";
}

}  // namespace
}  // namespace e2e
