// The drawing is safe at every moment: a save, a capture, an undo and a dropped file asked for
// anywhere (the title, each dialog, the prompts, a help page, text entry, each stage of the arc
// and pie tools, colour cycling, a remap under way) is done at once, refused with its message
// or kept waiting with its message, and never dropped; undo steps are single strokes over every
// pixel they changed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> files_in(const RunResult& r, const std::string& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(r.file(dir), ec)) files.push_back(e.path());
  return files;
}

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string messages(const RunResult& r) { return text_of(r.file("messages.txt")); }

const std::vector<std::string> k_outputs = {"--save-dir", "saves", "--capture-dir", "caps", "--messages",
                                            "messages.txt"};

// The drawing area's inside, as a save holds it.
Screenshot inside(const Screenshot& s) { return crop(s, k_area_left + 1, k_area_top + 1, k_area_right - 1, k_area_bottom - 1); }

::testing::AssertionResult same_picture(const Screenshot& saved, const Screenshot& expected) {
  if (saved.width != expected.width || saved.height != expected.height) {
    return ::testing::AssertionFailure() << "size " << saved.width << "x" << saved.height;
  }
  int wrong = 0;
  for (size_t i = 0; i < saved.indices.size(); ++i) wrong += saved.indices[i] != expected.indices[i];
  if (wrong != 0) return ::testing::AssertionFailure() << wrong << " pixels differ";
  if (saved.palette != expected.palette) return ::testing::AssertionFailure() << "the palette differs";
  return ::testing::AssertionSuccess();
}

// A drawing to keep safe: a red rectangle outline and a green filled one, the mouse at rest.
const std::string k_drawing = after_title() + pick(12) + click(300, 200) + "key R\nwait idle\n" + pick(10) +
                              click(420, 300) + "move 560 400\nwait idle\n";

// What a save at the moment must keep.
enum class Keeps {
  before,   // the drawing as it was before the moment began ("before.png")
  during,   // the screen as it stands at the request ("during.png")
  empty,    // the empty drawing of the title, in the standard colours
};

struct Moment {
  const char* name;
  std::string enter;  // after k_drawing and "before.png"
  std::string leave;
  Keeps keeps;
  const char* refusal;  // the end of the undo refusal's message
  const char* opens;    // when a dropped file opens
  bool ends = false;    // leaving ends the program
};

const std::string k_arc = "key Ctrl+F2\nwait idle\n" + click(380, 250);
const std::string k_pie = "key Ctrl+F3\nwait idle\n" + click(380, 250);

const std::vector<Moment>& moments() {
  static const std::vector<Moment> table = {
      {"the help page", "key F1\nwait idle\n", "key Esc\nwait idle\n", Keeps::before, "leave the help page first",
       "when the help page is left"},
      {"the font dialog", text::open_fonts(), "key Esc\nwait idle\n", Keeps::before, "close the dialog first",
       "when the dialog is closed"},
      {"the size dialog", text::open_sizes(), "key Esc\nwait idle\n", Keeps::before, "close the dialog first",
       "when the dialog is closed"},
      {"the vector dialog", text::open_vectors(), "key Esc\nwait idle\n", Keeps::before, "close the dialog first",
       "when the dialog is closed"},
      {"the fill pattern editor", "key Alt+F1\nwait idle\n", "key Esc\nwait idle\n", Keeps::before,
       "close the dialog first", "when the dialog is closed"},
      {"the brush dialog", brush::k_open, "key Esc\nwait idle\n", Keeps::before, "close the dialog first",
       "when the dialog is closed"},
      {"the colour dialog", "key Alt+F3\nwait idle\n", "key Esc\nwait idle\n", Keeps::before,
       "close the dialog first", "when the dialog is closed"},
      {"the quit prompt, then N", "key Esc\nwait idle\n", "key n\nwait idle\n", Keeps::before,
       "answer the prompt first", "when the prompt is answered"},
      {"the quit prompt, then Y", "key Esc\nwait idle\n", "key y\nwait idle\n", Keeps::before,
       "answer the prompt first", "when the prompt is answered", true},
      {"the remap prompt", "key Alt+F2\nwait idle\n", "key Esc\nwait idle\n", Keeps::before,
       "answer the prompt first", "when the prompt is answered"},
      {"text entry", text::text_tool() + text::enter_at(200, 120) + "type \"abc\"\nwait idle\n",
       "key Esc\nwait idle\n", Keeps::during, "end the text with Esc first", "when the text is ended with Esc"},
      {"an arc waiting for its box", k_arc, "key Esc\nwait idle\n", Keeps::before, "finish the figure, or give it up with Esc, first",
       "when the figure is finished or given up"},
      {"an arc with its box", k_arc + click(440, 300), "key Esc\nwait idle\n", Keeps::before,
       "finish the figure, or give it up with Esc, first", "when the figure is finished or given up"},
      {"an arc with its start", k_arc + click(440, 300) + click(480, 250), "key Esc\nwait idle\n", Keeps::before,
       "finish the figure, or give it up with Esc, first", "when the figure is finished or given up"},
      {"a pie with its box", k_pie + click(440, 300), "key Esc\nwait idle\n", Keeps::before,
       "finish the figure, or give it up with Esc, first", "when the figure is finished or given up"},
      {"a pie with its start", k_pie + click(440, 300) + click(480, 250), "key Esc\nwait idle\n", Keeps::before,
       "finish the figure, or give it up with Esc, first", "when the figure is finished or given up"},
      {"colour cycling", "key F5\nwait 300ms\n", "key g\nwait idle\n", Keeps::before,
       "stop the colour cycling with a key first", "when the colour cycling stops"},
      {"the title again (F2)", "key F2\nwait 500ms\n", "key g\nwait idle\n", Keeps::before,
       "end the title with a key first", "when the title ends"},
  };
  return table;
}

// The script of a moment with `requests` made in it.
std::string at_moment(const Moment& m, const std::string& requests) {
  return k_drawing + "screenshot before.png\n" + m.enter + requests + "wait 100ms\n" + m.leave + "wait 200ms\n";
}

TEST(SafeEverywhere, a_save_and_a_screenshot_at_each_moment_each_make_one_file_of_what_they_must_show) {
  for (const Moment& m : moments()) {
    RunResult r = run_script(at_moment(m, "key Ctrl+S\nkey Ctrl+F5\nscreenshot during.png\n"), k_outputs);
    ASSERT_EQ(r.status, 0) << m.name << ": " << r.err;
    const std::vector<fs::path> saves = files_in(r, "saves"), caps = files_in(r, "caps");
    ASSERT_EQ(saves.size(), 1u) << m.name;
    ASSERT_EQ(caps.size(), 1u) << m.name;
    const std::optional<Screenshot> saved = read_png(saves[0]), captured = read_png(caps[0]);
    ASSERT_TRUE(saved && captured) << m.name;
    const Screenshot expected = inside(shot_of(r, m.keeps == Keeps::before ? "before.png" : "during.png"));
    EXPECT_TRUE(same_picture(*saved, expected)) << m.name;
    // The screenshot is of the screen as it was, dialog and all.
    EXPECT_EQ(differing(*captured, shot_of(r, "during.png")), 0) << m.name;
    // One line each on stdout: the full paths (the capture's first when the save waited for
    // the next input wait).
    const std::string save_line = saves[0].string() + "\n", capture_line = caps[0].string() + "\n";
    EXPECT_TRUE(r.out == save_line + capture_line || r.out == capture_line + save_line) << m.name << ": " << r.out;
    const std::string said = messages(r);
    if (m.keeps == Keeps::before) {
      EXPECT_NE(said.find("Saved the drawing as it was before "), std::string::npos) << m.name << ": " << said;
    } else {
      EXPECT_NE(said.find("Saved the drawing with the text typed so far: "), std::string::npos) << m.name << said;
    }
  }
}

TEST(SafeEverywhere, undo_and_redo_at_each_moment_are_refused_with_a_message_and_change_nothing) {
  for (const Moment& m : moments()) {
    RunResult plain = run_script(at_moment(m, "wait 50ms\n"), k_outputs);
    RunResult r = run_script(at_moment(m, "key Ctrl+Z\nwait 50ms\nkey Ctrl+Y\n"), k_outputs);
    ASSERT_EQ(r.status, 0) << m.name << ": " << r.err;
    EXPECT_EQ(r.err, "") << m.name;
    const std::string said = messages(r);
    EXPECT_NE(said.find(std::string("Undo works between commands: ") + m.refusal), std::string::npos)
        << m.name << ": " << said;
    EXPECT_NE(said.find(std::string("Redo works between commands: ") + m.refusal), std::string::npos)
        << m.name << ": " << said;
    ASSERT_TRUE(r.screenshot && plain.screenshot) << m.name;
    EXPECT_EQ(differing(*r.screenshot, *plain.screenshot), 0) << m.name;
    EXPECT_EQ(r.screenshot->palette, plain.screenshot->palette) << m.name;
  }
}

// A picture to drop: one pixel of colour 14 in a 16-colour PNG, at the drawing's top left.
fs::path picture_to_drop(const fs::path& dir) {
  Screenshot p;
  p.width = 1;
  p.height = 1;
  p.indices = {14};
  for (int64_t v : k_standard_palette) {
    auto c = [&](int shift) { return static_cast<uint8_t>((((v >> shift) & 63) << 2) | (((v >> shift) & 63) >> 4)); };
    p.palette.push_back({c(0), c(8), c(16)});
  }
  const fs::path path = dir / "dropped.png";
  EXPECT_TRUE(write_png(path, p));
  return path;
}

TEST(SafeEverywhere, a_file_dropped_at_each_moment_waits_says_so_and_opens_after_it_or_is_reported) {
  auto dir = make_run_dir();
  const fs::path dropped = picture_to_drop(*dir);
  for (const Moment& m : moments()) {
    RunResult r = run_script(at_moment(m, "drop " + dropped.string() + "\n"), k_outputs);
    const std::string said = messages(r);
    EXPECT_NE(said.find(std::string("dropped.png opens ") + m.opens), std::string::npos) << m.name << ": " << said;
    if (m.ends) {
      EXPECT_EQ(r.status, 4) << m.name;
      EXPECT_NE(r.err.find(dropped.string() + " was not opened: the program ended first"), std::string::npos)
          << m.name << ": " << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 0) << m.name << ": " << r.err;
    EXPECT_NE(said.find("Opened dropped.png"), std::string::npos) << m.name << ": " << said;
    ASSERT_TRUE(r.screenshot) << m.name;
    EXPECT_EQ(r.screenshot->pixel(k_area_left + 1, k_area_top + 1), 14) << m.name;
  }
}

TEST(SafeEverywhere, at_the_title_a_save_keeps_the_empty_drawing_and_an_open_waits_for_its_end) {
  auto dir = make_run_dir();
  const fs::path dropped = picture_to_drop(*dir);
  // The run ends before the title does.
  RunResult r = run_script("wait 500ms\nkey Ctrl+S\nscreenshot during.png\nkey Ctrl+Z\ndrop " + dropped.string() +
                               "\nwait 200ms\n",
                           k_outputs);
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("was not opened: the program ended first"), std::string::npos) << r.err;
  const std::vector<fs::path> saves = files_in(r, "saves");
  ASSERT_EQ(saves.size(), 1u);
  const std::optional<Screenshot> saved = read_png(saves[0]);
  ASSERT_TRUE(saved);
  // The title walks the colours; the drawing it leaves has the standard ones.
  EXPECT_EQ(saved->indices, inside(shot_of(r, "during.png")).indices);
  ASSERT_EQ(saved->palette.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    const int64_t v = k_standard_palette[i];
    for (int c = 0; c < 3; ++c) {
      const int64_t six = (v >> (8 * c)) & 63;
      EXPECT_EQ(saved->palette[i][static_cast<size_t>(c)], static_cast<uint8_t>((six << 2) | (six >> 4))) << i;
    }
  }
  const std::string said = messages(r);
  EXPECT_NE(said.find("Saved the empty drawing: "), std::string::npos) << said;
  EXPECT_NE(said.find("Undo works between commands: end the title with a key first"), std::string::npos) << said;
  EXPECT_NE(said.find("dropped.png opens when the title ends"), std::string::npos) << said;

  // --open, when the title is left, opens at the first pass.
  RunResult opened = run_script(after_title(), {"--open", dropped.string(), "--messages", "messages.txt"});
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_NE(messages(opened).find("dropped.png opens when the title ends"), std::string::npos);
  ASSERT_TRUE(opened.screenshot);
  EXPECT_EQ(opened.screenshot->pixel(k_area_left + 1, k_area_top + 1), 14);
}

TEST(SafeEverywhere, a_save_during_a_remap_keeps_the_drawing_before_the_press) {
  // Rule 3 paints every pixel of the rectangle: a remap pass of a large one takes a while.
  const std::string remap = "key Alt+F2\nwait idle\nkey 3\nwait idle\n";
  RunResult r = run_script(k_drawing + remap + "move 150 80\nwait idle\nscreenshot before.png\npress left\nwait 3ms\n"
                               "key Ctrl+S\nkey Ctrl+F5\nscreenshot during.png\nwait 300ms\nrelease left\nwait idle\n",
                           k_outputs);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<fs::path> saves = files_in(r, "saves"), caps = files_in(r, "caps");
  ASSERT_EQ(saves.size(), 1u);
  ASSERT_EQ(caps.size(), 1u);
  const Screenshot before = shot_of(r, "before.png"), during = shot_of(r, "during.png");
  ASSERT_GT(differing(before, during), 0) << "the save came during the remap";
  ASSERT_GT(differing(during, *r.screenshot), 0) << "the save came during the first pass of the remap";
  EXPECT_TRUE(same_picture(*read_png(saves[0]), inside(before)));
  EXPECT_EQ(differing(*read_png(caps[0]), during), 0);
}

// ---- whatever ends the run -----------------------------------------------------------------------

TEST(SafeEverywhere, a_save_asked_for_just_before_the_end_is_written) {
  struct Case {
    const char* what;
    std::string script;
    Keeps keeps;
  };
  const Case cases[] = {
      {"the end of the script in the main loop", k_drawing + "key Ctrl+S\nscreenshot during.png\n", Keeps::during},
      {"the end of the script in text entry",
       k_drawing + text::text_tool() + text::enter_at(200, 120) + "type \"abc\"\nwait idle\nkey Ctrl+S\nscreenshot during.png\n",
       Keeps::during},
      {"the quit prompt's Y right after", k_drawing + "screenshot during.png\nkey Esc\nwait idle\nkey Ctrl+S\nkey y\n",
       Keeps::during},
  };
  for (const Case& c : cases) {
    RunResult r = run_script(c.script, k_outputs);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    const std::vector<fs::path> saves = files_in(r, "saves");
    ASSERT_EQ(saves.size(), 1u) << c.what;
    EXPECT_TRUE(same_picture(*read_png(saves[0]), inside(shot_of(r, "during.png")))) << c.what;
    EXPECT_EQ(r.out, saves[0].string() + "\n") << c.what;
  }
}

// ---- one step per stroke ----------------------------------------------------------------------------

// Clicks whose button stays down 60 ms: the arc tool starts again while it is held.
std::string held_click(int x, int y) { return "move " + at(x, y) + "\npress left\nwait 60ms\nrelease left\nwait idle\n"; }

TEST(UndoSteps, two_arcs_drawn_with_held_clicks_are_two_steps) {
  const std::string first = after_title() + pick(12) + "key Ctrl+F2\nwait idle\n" + held_click(380, 250) +
                            held_click(440, 300) + held_click(480, 250) + held_click(380, 200);
  // The last click of the first arc, still held, started the tool again: three more presses.
  const std::string second = held_click(420, 280) + held_click(300, 250) + held_click(380, 300);
  // Each run ends with the mouse at one place, so the readouts agree.
  const std::string rest = "key Esc\nwait idle\nmove 500 420\nwait idle\n";
  RunResult one = run_script(first + rest);
  RunResult undone = run_script(first + second + rest + "key Ctrl+Z\nwait idle\n");
  RunResult both = run_script(first + second + rest);
  ASSERT_TRUE(one.screenshot && undone.screenshot && both.screenshot);
  ASSERT_GT(differing(*one.screenshot, *both.screenshot), 0) << "the second arc was drawn";
  EXPECT_EQ(differing(*one.screenshot, *undone.screenshot), 0) << "only the second arc is gone";
}

TEST(UndoSteps, each_line_of_text_is_a_step) {
  const std::string typing = after_title() + text::text_tool() + text::enter_at(200, 100) + "type \"one\"\nkey Enter\n" +
                             "type \"two\"\nkey Enter\n";
  RunResult two = run_script(typing + "key Esc\nwait idle\n");
  RunResult undone = run_script(typing + "type \"three\"\nkey Esc\nwait idle\nkey Ctrl+Z\nwait idle\n");
  RunResult three = run_script(typing + "type \"three\"\nkey Esc\nwait idle\n");
  ASSERT_TRUE(two.screenshot && undone.screenshot && three.screenshot);
  ASSERT_GT(differing(*two.screenshot, *three.screenshot), 0) << "the third line was typed";
  EXPECT_EQ(differing(*two.screenshot, *undone.screenshot), 0) << "only the third line is gone";
}

TEST(UndoSteps, a_stamp_over_the_colour_bar_is_undone_everywhere_it_painted) {
  const std::string brush = after_title() + "key p\nwait idle\nkey F6\nwait idle\n" + brush::choose(5, 10);  // the square, size 20
  RunResult never = run_script(brush + "move 450 430\nwait idle\n");
  RunResult stamped = run_script(brush + click(450, 430));
  RunResult undone = run_script(brush + click(450, 430) + "key Ctrl+Z\nwait idle\n");
  ASSERT_TRUE(never.screenshot && stamped.screenshot && undone.screenshot);
  ASSERT_GT(differing(*never.screenshot, *stamped.screenshot, 0, k_area_bottom + 1, 639, 479), 300)
      << "the stamp painted over the colour bar";
  EXPECT_EQ(differing(*never.screenshot, *undone.screenshot), 0);
}

TEST(UndoSteps, picking_a_colour_or_a_tool_is_no_step) {
  const std::string drawn = after_title() + pick(12) + click(300, 200);
  RunResult r = run_script(drawn + pick(10) + tool(Tool::lined_ellipse) + "key Ctrl+Z\nwait idle\n", k_outputs);
  RunResult plain = run_script(after_title() + pick(10) + tool(Tool::lined_ellipse));
  ASSERT_TRUE(r.screenshot && plain.screenshot);
  // The drawing is gone, and the colour box and shape box still show the colour and tool.
  EXPECT_EQ(differing(*r.screenshot, *plain.screenshot, 0, 0, 639, 463), 0);
  EXPECT_EQ((*r.state)["current_color"].as_int(), 10);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(SafeEverywhere, a_signal_ends_a_scripted_run_as_its_end_does_with_the_signals_status) {
  // A brush held through a day of emulated time (a stamp on every pass, never idle): far longer
  // than the two seconds of host time before the signal.
  auto dir = make_run_dir();
  std::ofstream(*dir / "script.txt") << k_drawing << "key Ctrl+S\nwait idle\nkey p\nwait idle\npress left\nwait 86400s\n";
  const std::string command = "cd '" + dir->string() + "' && timeout --preserve-status -s TERM 2 '" QUORLITH_BINARY
                              "' --headless --script script.txt --seed 1 --save-dir saves --screenshot end.png"
                              " --state end.json >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(text_of(*dir / "err.txt"), "");
  EXPECT_TRUE(fs::exists(*dir / "end.png"));
  EXPECT_TRUE(fs::exists(*dir / "end.json"));
  std::error_code ec;
  EXPECT_EQ(std::distance(fs::directory_iterator(*dir / "saves", ec), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace e2e
