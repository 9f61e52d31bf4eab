// Keyboard commands seen from outside: the state each command key leaves, the refused keys and
// their warble, Del, and the palette and title commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// A run that presses each key in turn, and the state after each key (none when the run failed).
struct KeyRun {
  RunResult run;
  std::vector<Json> states;
};

KeyRun press_each(const std::vector<std::string>& keys) {
  std::string script = k_start;
  for (size_t i = 0; i < keys.size(); ++i)
    script += "key " + keys[i] + "\nwait idle\nstate s" + std::to_string(i) + ".json\n";
  KeyRun k{run_script(script), {}};
  if (k.run.status != 0) return k;
  for (size_t i = 0; i < keys.size(); ++i) k.states.push_back(state_of(k.run, "s" + std::to_string(i) + ".json"));
  return k;
}

TEST(ToolKeys, each_tool_key_makes_its_tool_current_and_keeps_the_drawing_colour) {
  struct Row {
    const char* key;
    Tool tool;
  };
  const std::vector<Row> rows = {
      {"e", Tool::lined_ellipse},    {"r", Tool::lined_rectangle}, {"E", Tool::solid_ellipse},
      {"R", Tool::filled_rectangle}, {"L", Tool::lines},           {"g", Tool::no_tool},
      {"p", Tool::brush},            {"f", Tool::flood_fill},      {"Ctrl+F2", Tool::arc},
      {"Ctrl+F3", Tool::pie},        {"Alt+F8", Tool::spiral},
  };
  std::vector<std::string> keys;
  for (const Row& row : rows) keys.push_back(row.key);
  const KeyRun k = press_each(keys);
  ASSERT_EQ(k.run.status, 0) << k.run.err;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(k.states[i]["type"].as_int(), code(rows[i].tool)) << rows[i].key;
    EXPECT_EQ(k.states[i]["current_color"].as_int(), k_start_color) << rows[i].key;
  }
  EXPECT_EQ(count_warbles(k.run.audio), 0);
}

TEST(ToggleKeys, each_toggle_key_flips_its_flag_and_flips_it_back) {
  struct Row {
    const char* key;
    const char* flag;
    int start;
  };
  const std::vector<Row> rows = {
      {"F3", "scroll_flag", 1}, {"F6", "mirror_on", 1},   {"F8", "soundon", 0},
      {"F9", "clearscreen", 0}, {"Alt+F6", "fill_on", 0},
  };
  std::vector<std::string> keys;
  for (const Row& row : rows) {
    keys.push_back(row.key);
    keys.push_back(row.key);
  }
  const KeyRun k = press_each(keys);
  ASSERT_EQ(k.run.status, 0) << k.run.err;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Json& once = k.states[2 * i];
    const Json& twice = k.states[2 * i + 1];
    EXPECT_EQ(once[rows[i].flag].as_int(), 1 - rows[i].start) << rows[i].key;
    EXPECT_EQ(twice[rows[i].flag].as_int(), rows[i].start) << rows[i].key;
    EXPECT_EQ(twice["type"].as_int(), code(Tool::lined_rectangle)) << rows[i].key;
    EXPECT_EQ(twice["current_color"].as_int(), k_start_color) << rows[i].key;
  }
}

TEST(LineStyleKeys, arrows_change_the_mask_arithmetically_with_wrapping_and_l_resets_it) {
  struct Row {
    const char* key;
    int linestyle;
  };
  const std::vector<Row> rows = {
      {"Right", 0x0002}, {"Right", 0x0005}, {"Left", 0x0002}, {"Left", 0xFFFF},
      {"Left", 0xFFFC},  {"Left", 0xFFF9},  {"l", 0xFFFF},
  };
  std::vector<std::string> keys;
  for (const Row& row : rows) keys.push_back(row.key);
  const KeyRun k = press_each(keys);
  ASSERT_EQ(k.run.status, 0) << k.run.err;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(k.states[i]["linestyle"].as_int(), rows[i].linestyle) << "key " << i << " " << rows[i].key;
    EXPECT_EQ(k.states[i]["saved_linestyle"].as_int(), 0xFFFF);
  }
}

// From solid, 21845 steps of 3 down reach 0, where Left stops; Right still counts on from there.
TEST(LineStyleKeys, left_arrow_leaves_a_zero_mask_alone) {
  std::string script = k_start;
  for (int i = 0; i < 21845; ++i) script += "key Left\n";
  script += "wait 40s\nstate zero.json\nkey Left\nwait idle\nstate still.json\n"
            "key Right\nwait idle\nstate three.json\n";
  RunResult r = run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(state_of(r, "zero.json")["linestyle"].as_int(), 0);
  EXPECT_EQ(state_of(r, "still.json")["linestyle"].as_int(), 0);
  EXPECT_EQ(state_of(r, "three.json")["linestyle"].as_int(), 3);
  EXPECT_EQ(count_warbles(r.audio), 0);
}

// With fill_on set, the preview of tools 4 and 5 selects the picked mask and ends with the solid
// fill, so the mask that Alt-F4 selected is gone once the key's shape box is redrawn.
TEST(FillMaskKeys, alt_f4_has_no_lasting_effect_under_the_patterned_preview_of_tools_4_and_5) {
  for (const char* tool : {"E", "R"}) {
    const KeyRun k = press_each({tool, "Alt+F6", "Alt+F4"});
    ASSERT_EQ(k.run.status, 0) << tool << k.run.err;
    const Json& s = k.states[2];
    EXPECT_EQ(s["fill_on"].as_int(), 1) << tool;
    EXPECT_TRUE(s["fillmask"].is_null()) << tool;
  }
}

TEST(FillMaskKeys, alt_f4_selects_the_picked_mask_and_alt_f5_the_solid_fill) {
  const KeyRun k = press_each({"Alt+F4", "Alt+F5"});
  ASSERT_EQ(k.run.status, 0) << k.run.err;
  // The pattern editor has never run, so mask ipick of the table is still all zero.
  const Json& picked = k.states[0];
  ASSERT_EQ(picked["fillmask"].type, Json::Type::array);
  ASSERT_EQ(picked["fillmask"].array.size(), 8u);
  for (const Json& row : picked["fillmask"].array) EXPECT_EQ(row.as_int(), 0);
  EXPECT_EQ(picked["fill_on"].as_int(), 0);
  EXPECT_TRUE(k.states[1]["fillmask"].is_null());
}

// Keys the table does not name are refused with one warble and change nothing. The filled
// rectangle tool is current first, so that no key can pass for the start tool.
TEST(RefusedKeys, every_key_without_a_command_warbles_once_and_changes_nothing) {
  const std::vector<std::string> keys = {
      "F7",      "F10",     "F11",      "F12",     "Alt+F7",  "Shift+F1", "Shift+F2", "Shift+F7",
      "Ctrl+F9", "Ctrl+F4", "Ctrl+F10",
      "Up",      "Down",     "PgUp",    "PgDn",    "End",      "Ins",      "Enter",
      "Space",   "Tab",     "Backspace", "q",      "1",       "G",        "Ctrl+r",   "Alt+r",
      "Shift+Tab",
  };
  for (const std::string& key : keys) {
    RunResult r = run_script(std::string(k_start) + "key R\nwait idle\nstate before.json\nkey " +
                             key + "\nwait idle\nstate after.json\n");
    ASSERT_EQ(r.status, 0) << key << " " << r.err;
    EXPECT_EQ(count_warbles(r.audio), 1) << key;
    Json before = state_of(r, "before.json");
    Json after = state_of(r, "after.json");
    EXPECT_EQ(dump(after), dump(before)) << key;
    EXPECT_EQ(after["type"].as_int(), code(Tool::filled_rectangle)) << key;
  }
}

// Ctrl+F1, which the program refused, shows the host keys over the window's and the page's picture:
// the program never sees it, neither as the key that ends the title nor as a command.
TEST(HostKeys, ctrl_f1_neither_ends_the_title_nor_reaches_the_main_loop) {
  RunResult title = run_script("wait 1s\nkey Ctrl+F1\nwait 500ms\nscreenshot a.png\nwait 500ms\nscreenshot b.png\n");
  ASSERT_EQ(title.status, 0) << title.err;
  ASSERT_TRUE(title.read_screenshot("a.png") && title.read_screenshot("b.png"));
  EXPECT_NE(title.read_screenshot("a.png")->indices, title.read_screenshot("b.png")->indices)
      << "the title has stopped";

  RunResult r = run_script(std::string(k_start) + "key R\nwait 300ms\nstate before.json\nkey Ctrl+F1\nwait 600ms\n" +
                           "key Ctrl+F1\nwait 600ms\nstate after.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_warbles(r.audio), 0);
  EXPECT_EQ(dump(state_of(r, "after.json")), dump(state_of(r, "before.json")));
}

TEST(RefusedKeys, warble_is_four_tones_of_one_tick_each_then_silence) {
  RunResult r = run_script(std::string(k_start) + "key F7\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(count_warbles(r.audio), 1);
  size_t i = 0;
  while (!near_hz(r.audio[i].hz, 500)) ++i;
  for (size_t k = i; k < i + 4; ++k) {
    const double length = r.audio[k + 1].ms - r.audio[k].ms;
    EXPECT_GT(length, 0.0) << k - i;
    EXPECT_LE(length, k_tick_ms + 1.0) << k - i;
  }
  EXPECT_GT(r.audio[i + 4].ms - r.audio[i].ms, 3 * k_tick_ms);
}

// A figure drawn around a focus point near the bottom left covers the shape box; any key, even a
// refused one, redraws the preview over it.
TEST(RefusedKeys, shape_box_is_redrawn_after_a_refused_key) {
  RunResult r = run_script(std::string(k_start) +
                           "key R\nwait idle\nscreenshot clean.png\n"
                           "click right 110 435\nwait idle\nclick left 300 300\nwait idle\n"
                           "screenshot covered.png\nkey F7\nwait idle\nscreenshot after.png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  Screenshot clean = shot_of(r, "clean.png");
  const int covered_diff = differing(shot_of(r, "covered.png"), clean, 12, 425, 55, 468);
  const int after_diff = differing(shot_of(r, "after.png"), clean, 12, 425, 55, 468);
  EXPECT_GT(covered_diff, 500);  // the figure really lies over the box
  EXPECT_EQ(after_diff, 0);
}

TEST(DelKey, clears_the_drawing_area_and_brings_the_focus_point_and_cursor_home) {
  RunResult r = run_script(after_title() +
                           "screenshot clean.png\nstate clean.json\n"
                           "click left 500 300\nwait idle\nclick right 200 150\nwait idle\n"
                           "click left 300 200\nwait idle\nstate drawn.json\n"
                           "key Del\nwait idle\nscreenshot cleared.png\nstate cleared.json\n"
                           "click right\nwait idle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  Json drawn = state_of(r, "drawn.json");
  EXPECT_EQ(drawn["MX"].as_int(), 200);
  EXPECT_EQ(drawn["color_used"][k_start_color].as_int(), 1);

  Json cleared = state_of(r, "cleared.json");
  EXPECT_EQ(cleared["MX"].as_int(), 369);
  EXPECT_EQ(cleared["MY"].as_int(), 242);
  for (const Json& used : cleared["color_used"].array) EXPECT_EQ(used.as_int(), 0);
  EXPECT_TRUE(cleared["cursor_shown"].boolean);
  EXPECT_EQ(cleared["type"].as_int(), code(Tool::lined_rectangle));
  EXPECT_EQ(cleared["current_color"].as_int(), k_start_color);

  // Only the frame and the one focus cross are left, exactly as at start-up.
  const int diff = differing(shot_of(r, "cleared.png"), shot_of(r, "clean.png"), k_area_left, k_area_top,
                             k_area_right, k_area_bottom);
  EXPECT_EQ(diff, 0);

  // The cursor stands at the focus point: a right press where it is moves the focus point to
  // (369, 242), whose note is the 16-bit product 369 * 242 = 89298 - 65536 = 23762 Hz: the
  // divisor 1193180 / 23762 = 50 sounds 23863.6 Hz.
  bool heard = false;
  for (const AudioEntry& a : r.audio) heard = heard || near_hz(a.hz, 1193180.0 / 50);
  EXPECT_TRUE(heard);
}

TEST(PaletteKeys, f5_cycles_the_palette_until_a_key_and_f4_restores_the_standard_palette) {
  RunResult r = run_script(after_title() +
                           "state standard.json\n"
                           "key F5\nwait 500ms\nstate cycling.json\n"
                           "key F4\nwait idle\nstate restored.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  Json standard = state_of(r, "standard.json");
  Json cycling = state_of(r, "cycling.json");
  Json restored = state_of(r, "restored.json");
  EXPECT_NE(dump(cycling["palette"]), dump(standard["palette"]));
  EXPECT_EQ(cycling["palette"][0].as_int(), 0);  // index 0 is never cycled
  EXPECT_EQ(dump(restored["palette"]), dump(standard["palette"]));
  EXPECT_EQ(restored["type"].as_int(), code(Tool::lined_rectangle));
}

TEST(PaletteKeys, alt_f9_swaps_green_and_blue_of_a_used_colour_until_esc) {
  RunResult r = run_script(after_title() +
                           "click left 500 300\nwait idle\nstate before.json\n"
                           "key Alt+F9\nwait idle\nstate walking.json\n"
                           "key Esc\nwait idle\nstate after.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The walk starts from the colour recorded for index 9 and swaps its green and blue channels.
  const int64_t old = state_of(r, "before.json")["c_array"][k_start_color].as_int64();
  const int64_t red = old & 63, green = (old >> 8) & 63, blue = old >> 16;
  const int64_t swapped = green << 16 | blue << 8 | red;
  Json walking = state_of(r, "walking.json");
  EXPECT_EQ(walking["palette"][k_start_color].as_int64(), swapped);
  EXPECT_EQ(walking["c_array"][k_start_color].as_int64(), swapped);
  // Esc ends the walk and is not read again as a command: no quit prompt.
  Json after = state_of(r, "after.json");
  EXPECT_EQ(after["type"].as_int(), code(Tool::lined_rectangle));
  EXPECT_EQ(after["current_color"].as_int(), k_start_color);
  EXPECT_TRUE(after["cursor_shown"].boolean);
}

TEST(TitleKey, f2_runs_the_title_animation_again_and_keeps_the_tool) {
  RunResult r = run_script(std::string(k_start) +
                           "key R\nwait idle\nstate before.json\n"
                           "key F2\nwait 1s\nkey F6\nwait idle\nstate after.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  Json before = state_of(r, "before.json");
  Json after = state_of(r, "after.json");
  // The walk moved on, and the key that stopped the animation was carried out as a command.
  EXPECT_NE(dump(before["c_array"]) + dump(before["r"]) + dump(before["g"]) + dump(before["b"]),
            dump(after["c_array"]) + dump(after["r"]) + dump(after["g"]) + dump(after["b"]));
  EXPECT_EQ(after["mirror_on"].as_int(), 0);
  EXPECT_EQ(after["type"].as_int(), code(Tool::filled_rectangle));
  EXPECT_EQ(after["current_color"].as_int(), before["current_color"].as_int());
}

}  // namespace
}  // namespace e2e
