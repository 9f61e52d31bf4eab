// The script parser's errors and the player's timing of mouse, key and file events.
#include "platform/host/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/machine/machine.h"

namespace platform {
namespace {

// Script text is parsed into a ScriptPlayer, which is then played against a bare Machine with no
// run loop behind it. The tests set m.clock.now_ns by hand, and script events take effect only in
// apply_due, so the pattern is to step the clock, apply, and read back the mouse, the console
// queue or the files written. Scripts that must fail are checked through the null player and the
// ScriptError filled in beside it. Times are emulated nanoseconds from a clock that starts at
// zero.
std::unique_ptr<ScriptPlayer> parse_ok(const std::string& text, const std::string& output_dir = ".") {
  ScriptError error;
  auto player = ScriptPlayer::parse(text, error, output_dir);
  EXPECT_NE(player, nullptr) << error.line << ": " << error.message;
  return player;
}

// Widens the queued bytes to int so that a whole queue compares with one expected vector and
// prints as numbers when it differs. The queue is left as it was.
std::vector<int> key_bytes(Machine& m) { return {m.console.bytes.begin(), m.console.bytes.end()}; }

// Lines count from 1. The message part is matched as a substring, so the wording around it can
// change without breaking the table.
struct BadScript {
  const char* text;
  int line;
  const char* message_part;
};

TEST(Script, bad_lines_are_reported_with_their_line_number) {
  const BadScript cases[] = {
      {"wait 1s\njump 3 4\n", 2, "unknown command"},
      {"move 10 x\n", 1, "bad number"},
      {"move 10\n", 1, "missing argument"},
      {"move 1 2 3\n", 1, "too many arguments"},
      {"# comment\n\nwait 200\n", 3, "unit"},
      {"wait 2h\n", 1, "unit"},
      {"wait -1s\n", 1, "bad number"},
      {"press middle\n", 1, "left or right"},
      {"click left 5\n", 1, "missing argument"},
      {"key Foo\n", 1, "unknown key"},
      {"key Alt+.\n", 1, "no key"},
      {"key\n", 1, "missing argument"},
      {"type \"abc\n", 1, "quote"},
      {"type abc\n", 1, "double quotes"},
      {"screenshot\n", 1, "missing argument"},
      {"close now\n", 1, "too many arguments"},
      // Each number is bounded to what its command can mean, and wait says which part is wrong.
      {"wait 86401s\n", 1, "wait: \"86401s\" is longer than a day"},
      {"wait 1000000000s\n", 1, "longer than a day"},
      {"wait 99999999999999999999999ms\n", 1, "longer than a day"},
      {"wait 1e30s\n", 1, "wait: bad number \"1e30\""},
      {"wait 2.5s\n", 1, "wait: bad number \"2.5\""},
      {"wait ms\n", 1, "wait: missing number"},
      {"wait 2h\n", 1, "wait: unknown unit \"h\""},
      {"move 32768 0\n", 1, "bad number \"32768\" (a whole number from -32768 to 32767)"},
      {"move -2147483648 0\n", 1, "bad number"},
      {"mickeys -2147469888 947705977\n", 1, "bad number"},
      {"click left 0 99999999999\n", 1, "bad number"},
      {"wait 1ms\nseed 3\n", 2, "before every other command"},
      {"move 1 1\nseed 3\n", 2, "before every other command"},
      {"seed 3\nseed 4\n", 2, "before every other command"},
      {"seed -1\n", 1, "bad seed"},
      {"seed 1099511627777\n", 1, "bad seed"},
      {"seed x\n", 1, "bad seed"},
      {"seed\n", 1, "missing argument"},
      {"place 3\n", 1, "missing argument"},
      {"wait idle 5\n", 1, "wait: missing unit"},
      {"wait idle 2s 3s\n", 1, "too many arguments"},
      {"wait idle 86401s\n", 1, "longer than a day"},
      {"wait \"idle\"\n", 1, "wait: unknown unit"},
  };
  for (const BadScript& c : cases) {
    // A fresh error for each case keeps one case's line and message from passing for the next
    // one's.
    ScriptError error;
    EXPECT_EQ(ScriptPlayer::parse(c.text, error), nullptr) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << c.text << " -> " << error.message;
  }
}

// The accepted side of the limits: both ends of the 16-bit range, a wait of exactly one day, and a
// total of exactly 100 years of 366 days.
TEST(Script, numbers_at_their_bounds_are_accepted) {
  auto player = parse_ok("move -32768 32767\nmickeys 32767 -32768\nclick left -32768 -32768\nwait 86400s\n");
  // The moves take no time. The extra tick is the gap between the click's press and its release.
  EXPECT_EQ(player->end_ns(), 86400ULL * 1000000000ULL + k_tick_ns);
  std::string century;
  for (int day = 0; day < 100 * 366; ++day) century += "wait 86400s\n";
  ScriptError error;
  EXPECT_EQ(ScriptPlayer::parse(century + "wait 1s\n", error), nullptr);
  EXPECT_EQ(error.line, 100 * 366 + 1);
  EXPECT_NE(error.message.find("longer than 100 years"), std::string::npos) << error.message;
  // A wait idle may add its whole timeout to the script's time.
  EXPECT_NE(ScriptPlayer::parse(century.substr(12) + "wait idle 86400s\n", error), nullptr);
  EXPECT_EQ(ScriptPlayer::parse(century + "wait idle 1s\n", error), nullptr);
  EXPECT_NE(error.message.find("longer than 100 years"), std::string::npos) << error.message;
}

TEST(Script, messages_quote_a_short_escaped_part_of_the_word) {
  struct Case {
    // A std::string instead of a char pointer, because one script holds a NUL byte and needs its
    // length, 8, given explicitly.
    std::string text;
    std::string message;
  };
  // Control bytes, NUL and bytes above ASCII come out as \x and two hex digits. A long word is cut
  // to 60 characters, here "fly" and 57 nines, and followed by its full size: 3 + 10 * 1048576 =
  // 10485763 bytes.
  const Case cases[] = {
      {"fly\x1b[2J\x07\n", "unknown command \"fly\\x1b[2J\\x07\""},
      {std::string("key a\0b\n", 8), "unknown key \"a\\x00b\""},
      {"key \xc3\xa9\n", "unknown key \"\\xc3\\xa9\""},
      {"fly" + std::string(10 << 20, '9') + "\n",
       "unknown command \"fly" + std::string(57, '9') + "...\" (10485763 bytes)"},
  };
  for (const Case& c : cases) {
    ScriptError error;
    EXPECT_EQ(ScriptPlayer::parse(c.text, error), nullptr);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(Script, unreadable_file_is_an_error_of_line_zero_with_the_reason) {
  ScriptError error;
  EXPECT_EQ(ScriptPlayer::load("/nonexistent/dir/script.txt", error), nullptr);
  // Zero is no real script line, so it marks an error of the file as a whole.
  EXPECT_EQ(error.line, 0);
  EXPECT_EQ(error.message, "cannot read the script: No such file or directory");
  // On Linux a directory can be opened for reading and fails only when it is read, so this covers
  // an error that a check of the open alone would miss.
  EXPECT_EQ(ScriptPlayer::load(std::filesystem::temp_directory_path().string(), error), nullptr);
  EXPECT_EQ(error.line, 0);
  EXPECT_EQ(error.message, "cannot read the script: Is a directory");
}

TEST(Script, waits_move_the_time_cursor_in_each_unit) {
  auto player = parse_ok("wait 200ms\nwait 2s\nwait 5t # ticks\nwait 7us\nwait 3ns\nmove 1 1\n");
  uint64_t expected = 200000000ULL + 2000000000ULL + 5 * k_tick_ns + 7000 + 3;
  EXPECT_EQ(player->next_event_ns(), expected);
  // The move takes no time and no wait follows it, so the script ends at its last event.
  EXPECT_EQ(player->end_ns(), expected);
  EXPECT_FALSE(player->exhausted());
}

// The seed here is 2^40, the largest accepted: one more is refused in the table of bad lines. A
// comment may stand before it, since only commands count. A script without a seed gives nullopt,
// which stays distinct from a seed of 0.
TEST(Script, seed_comes_first_and_is_the_scripts_time_of_day_at_power_on) {
  auto player = parse_ok("# recorded\nseed 1099511627776\nwait 1s\n");
  EXPECT_EQ(player->seed(), int64_t{1} << 40);
  EXPECT_EQ(parse_ok("wait 1s\n")->seed(), std::nullopt);
}

TEST(Script, place_puts_the_host_pointer_without_moving_the_mouse) {
  auto player = parse_ok("move 100 100\nplace 320 240\nwait 1ms\nmove 330 240\n");
  Machine m;
  player->apply_due(m);
  // Drops the travel of the first move, so the count below belongs to the second move alone.
  m.mouse.mickeys_x = 0;
  EXPECT_EQ(m.mouse.x, 100);
  m.clock.now_ns = 1000000;
  player->apply_due(m);
  // The travel starts where the pointer was put: 10 pixels, not 230.
  EXPECT_EQ(m.mouse.mickeys_x, 10 * 8 / 8);
  EXPECT_EQ(m.mouse.x, 330);
}

TEST(Script, events_apply_only_when_the_clock_reaches_them) {
  auto player = parse_ok("move 100 50\nwait 10ms\npress left\nwait 10ms\nrelease left\nwait 1s\n");
  Machine m;
  player->apply_due(m);
  EXPECT_EQ(m.mouse.x, 100);
  EXPECT_EQ(m.mouse.y, 50);
  EXPECT_EQ(m.mouse.button_bits, 0);
  m.clock.now_ns = 9999999;
  player->apply_due(m);
  EXPECT_EQ(m.mouse.button_bits, 0);
  m.clock.now_ns = 10000000;
  player->apply_due(m);
  EXPECT_EQ(m.mouse.button_bits, 1);
  EXPECT_EQ(player->next_event_ns(), 20000000u);
  // The clock jumps past the release, due at 20 ms. A late event is still applied at the next
  // call.
  m.clock.now_ns = 30000000;
  player->apply_due(m);
  EXPECT_EQ(m.mouse.button_bits, 0);
  // Exhausted means that no event is left, not that the time is over: the last wait still holds
  // the end at 10 + 10 + 1000 ms.
  EXPECT_TRUE(player->exhausted());
  EXPECT_EQ(player->next_event_ns(), std::nullopt);
  EXPECT_EQ(player->end_ns(), 1020000000u);
}

TEST(Script, click_moves_presses_and_releases_one_tick_later) {
  auto player = parse_ok("click right 30 40\nkey a\n");
  Machine m;
  player->apply_due(m);
  EXPECT_EQ(m.mouse.x, 30);
  // The buttons are a bit mask, 1 for left and 2 for right, while press_count is indexed from 0,
  // so the right button is entry 1.
  EXPECT_EQ(m.mouse.button_bits, 2);
  EXPECT_EQ(m.mouse.press_count[1], 1);
  EXPECT_TRUE(m.console.bytes.empty());  // the key comes after the click's tick
  EXPECT_EQ(player->next_event_ns(), k_tick_ns);
  m.clock.now_ns = k_tick_ns;
  player->apply_due(m);
  EXPECT_EQ(m.mouse.button_bits, 0);
  EXPECT_EQ(key_bytes(m), std::vector<int>{'a'});
}

// No key takes script time, so one call at time zero queues everything. A lone + is the key itself
// and not a separator, names and modifiers match in either case, and a # inside quotes is text.
TEST(Script, keys_and_text_queue_their_bios_bytes_in_order) {
  auto player = parse_ok(
      "key a\nkey A\nkey Shift+a\nkey Shift+1\nkey Ctrl+c\nkey alt+X\nkey Esc\nkey enter\n"
      "key Shift+Tab\nkey Ctrl+Left\nkey Alt+F1\nkey Ctrl+Shift+F2\nkey +\nkey 7\n"
      "type \"Hi \\\"#\\\\\"  # the comment after the text\n");
  Machine m;
  player->apply_due(m);
  std::vector<int> expected = {'a', 'A', 'A', '!', 3, 0, 0x2D, 27, 13, 0, 0x0F, 0, 0x73, 0, 0x68,
                               0, 0x5F, '+', '7', 'H', 'i', ' ', '"', '#', '\\'};
  EXPECT_EQ(key_bytes(m), expected);
}

// The counters keep the raw mickeys, while the cursor moves one pixel per mickey across but one
// per two mickeys down: -32 mickeys raise it by 16 pixels from its start at 320, 240.
TEST(Script, mickeys_move_the_cursor_and_count_motion) {
  auto player = parse_ok("mickeys 16 -32\n");
  Machine m;
  player->apply_due(m);
  EXPECT_EQ(m.mouse.mickeys_x, 16);
  EXPECT_EQ(m.mouse.mickeys_y, -32);
  EXPECT_EQ(m.mouse.x, 320 + 16);
  EXPECT_EQ(m.mouse.y, 240 - 16);
}

// The program's state as the idle watch sees it: blocked in a key read (idle at once) or drawing.
void program_waits(Machine& m) { m.idle_watch.blocked_in_key_read(m); }
// The frame count goes up before the poll, so that this very poll finds something newly drawn and
// the program counts as busy.
void program_draws(Machine& m) {
  ++m.graphics.frame_generation;
  m.idle_watch.polled(m);
}

// Unheld, b would fall at 10 ms, c at 20 ms and the end at 25 ms. The program becomes idle at 42
// ms, 32 ms late, and the whole remainder shifts by that: 42, 52 and 57 ms.
TEST(Script, wait_idle_holds_the_later_events_until_the_program_waits_then_moves_them_on) {
  auto player = parse_ok("wait 10ms\nkey a\nwait idle\nkey b\nwait 10ms\nkey c\nwait 5ms\n");
  Machine m;
  m.clock.now_ns = 10 * 1000000;
  player->apply_due(m);
  EXPECT_EQ(key_bytes(m), std::vector<int>{'a'});
  program_waits(m);
  player->apply_due(m);
  EXPECT_EQ(key_bytes(m), std::vector<int>{'a'}) << "a key waiting is not idle";
  // Stands for the program taking the key; with it still queued the wait could not end.
  m.console.bytes.clear();
  m.clock.now_ns = 30 * 1000000;
  program_draws(m);
  player->apply_due(m);
  EXPECT_EQ(player->next_event_ns(), 10 * 1000000u) << "the wait began when its line was reached";
  EXPECT_TRUE(key_bytes(m).empty());
  m.clock.now_ns = 42 * 1000000;
  program_waits(m);
  player->apply_due(m);
  EXPECT_EQ(key_bytes(m), std::vector<int>{'b'});
  EXPECT_EQ(player->next_event_ns(), 52 * 1000000u);
  EXPECT_EQ(player->end_ns(), 57 * 1000000u);
  m.clock.now_ns = 52 * 1000000;
  player->apply_due(m);
  EXPECT_EQ(key_bytes(m), (std::vector<int>{'b', 'c'}));
  EXPECT_TRUE(player->exhausted());
  EXPECT_FALSE(player->timed_out());
}

TEST(Script, wait_idle_that_never_comes_says_its_line_and_timeout_and_skips_the_rest) {
  struct Case {
    const char* script;
    uint64_t gives_up_ns;
    const char* message;
  };
  const Case cases[] = {
      {"wait 1s\nwait idle 2s\nkey a\nwait 1s\n", 3000000000ULL,
       "quorlith: line 2: wait idle: the program did not come to wait for input within 2s of emulated time"},
      {"# the default\nwait idle\nkey a\n", 60000000000ULL, "line 2: wait idle: the program did not come to "
                                                             "wait for input within 60s of emulated time"},
      {"wait idle 1500us\nkey a\n", 1500000ULL, "within 1500us of emulated time"},
  };
  for (const Case& c : cases) {
    auto player = parse_ok(c.script);
    Machine m;
    ::testing::internal::CaptureStderr();
    // One nanosecond before the timeout the wait must still hold. Drawing at both steps keeps the
    // program from ever counting as idle.
    m.clock.now_ns = c.gives_up_ns - 1;
    program_draws(m);
    player->apply_due(m);
    EXPECT_FALSE(player->timed_out()) << c.script;
    m.clock.now_ns = c.gives_up_ns;
    program_draws(m);
    player->apply_due(m);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(player->timed_out()) << c.script;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("the rest of the script is skipped"), std::string::npos) << err;
    EXPECT_TRUE(player->exhausted());
    // The waits after the idle wait are dropped with the events: the first script ends at 1 s + 2
    // s, without its last second.
    EXPECT_EQ(player->end_ns(), c.gives_up_ns) << "the run ends there";
    EXPECT_TRUE(m.console.bytes.empty()) << c.script;
  }
}

TEST(Script, screenshot_and_state_commands_write_their_files_when_due) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorlith_script_test";
  std::filesystem::create_directories(dir);
  std::filesystem::path png = dir / "shot.png", json = dir / "state.json";
  // Files left by a run that stopped before its cleanup would fail the check that nothing is
  // written early. Removing a missing file is no error.
  std::filesystem::remove(png);
  std::filesystem::remove(json);
  auto player = parse_ok("wait 1s\nscreenshot shot.png\nstate state.json\n", dir.string());
  Machine m;
  player->apply_due(m);
  EXPECT_FALSE(std::filesystem::exists(png));
  m.clock.now_ns = 1000000000ULL;
  player->apply_due(m);
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_TRUE(std::filesystem::exists(json));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
