// getkey and getkey_or_mouse: key codes, and mouse gestures turned into keys.
#include "toolbox/getkey.h"

#include "toolbox/key_codes.h"

#include <string>
#include <vector>

#include "toolbox_fixture.h"

namespace {

using platform::Machine;
using toolbox_test::ToolboxTest;

namespace key = toolbox::key;

constexpr uint64_t k_ms = 1'000'000;
// With a mouse found, a call first reads both press counts, one interrupt each; input due just
// after them is there for the first iteration's motion read: "in the same iteration".
const uint64_t k_first_iteration = 2 * platform::k_costs.of(platform::Cost::interrupt) + 1;

// What the user does at one emulated moment: raw mouse motion, clicks and typed characters.
struct Step {
  uint64_t at_ns = 0;
  int dx = 0, dy = 0;
  bool left = false, right = false;
  std::string keys;
};

Step at(uint64_t ns) {
  Step s;
  s.at_ns = ns;
  return s;
}
Step move(uint64_t ns, int dx, int dy) {
  Step s = at(ns);
  s.dx = dx;
  s.dy = dy;
  return s;
}
Step left(uint64_t ns) {
  Step s = at(ns);
  s.left = true;
  return s;
}
Step right(uint64_t ns) {
  Step s = at(ns);
  s.right = true;
  return s;
}
Step type(uint64_t ns, std::string keys) {
  Step s = at(ns);
  s.keys = std::move(keys);
  return s;
}
// Both at the first one's moment.
Step operator+(Step a, const Step& b) {
  // The moment of b is dropped. Motion adds up and keys are joined in order, but buttons are
  // merged with OR, so two left clicks added together remain one.
  a.dx += b.dx;
  a.dy += b.dy;
  a.left = a.left || b.left;
  a.right = a.right || b.right;
  a.keys += b.keys;
  return a;
}

// The step is captured by value because the action usually runs later, when the caller's Step may
// be gone. Its time is not used here: whoever schedules the action applies it.
std::function<void(Machine&)> act(const Step& s) {
  return [s](Machine& m) {
    if (s.dx != 0 || s.dy != 0) m.mouse.host_mickeys(s.dx, s.dy);
    for (int b = 0; b < 2; ++b) {
      if (b == 0 ? s.left : s.right) {
        // Press and release come at the same moment, so the button is already up when the program
        // looks; only the driver's press count still shows the click.
        m.mouse.host_button(b, true);
        m.mouse.host_button(b, false);
      }
    }
    // The cast keeps characters above 0x7F from arriving as negative values.
    for (char k : s.keys) m.console.push_char(static_cast<uint8_t>(k));
  };
}

// The bytes still queued in the console, used to show that a gesture returned as a key has not
// swallowed typed input.
std::string waiting(const Machine& m) { return std::string(m.console.bytes.begin(), m.console.bytes.end()); }

class Getkey : public ToolboxTest {
 protected:
  void play(const std::vector<Step>& steps) {
    for (const Step& s : steps) at_ns(s.at_ns, act(s));
  }
};

TEST_F(Getkey, plain_keys_give_their_character_and_extended_keys_their_scan_code_times_256) {
  machine.console.push_char('a');
  // The expected code has the scan code in its high byte: 0x3B becomes 0x3B00, which cannot
  // collide with a plain character.
  machine.console.push_extended(0x3B);  // F1
  machine.console.push_extended(0x5F);  // Ctrl-F2
  machine.console.push_char(0x1B);
  EXPECT_EQ(toolbox::getkey(), 0x61);
  EXPECT_EQ(toolbox::getkey(), key::f1);
  EXPECT_EQ(toolbox::getkey(), key::ctrl_f2);
  EXPECT_EQ(toolbox::getkey(), key::esc);
}

TEST_F(Getkey, getkey_waits_for_a_key_to_arrive) {
  at_ns(500 * k_ms, [](Machine& m) { m.console.push_extended(0x48); });
  EXPECT_EQ(toolbox::getkey(), key::up);
  // The emulated clock must have reached the key's arrival, which shows the call waited and did
  // not return early.
  EXPECT_GE(machine.clock.now_ns, 500'000'000u);
}

TEST_F(Getkey, mouse_gestures_become_arrow_keys_enter_and_esc_in_a_fixed_order) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    uint16_t key;
    std::string still_waiting;
  };
  // The cases pin the limits from both sides: a horizontal key needs more than 30 units of motion
  // and a vertical one more than 20. Motion is summed with its sign between reads, so 30 and then
  // 1 gives Right while 30 and then -30 gives nothing. When both axes pass their limits, the
  // horizontal one wins; with 25 up and 10 left, only the vertical one does.
  const std::vector<Case> cases = {
      {"31 right", {move(5 * k_ms, 31, 0)}, key::right, ""},
      {"31 left", {move(5 * k_ms, -31, 0)}, key::left, ""},
      {"30 right is not yet a move", {move(5 * k_ms, 30, 0), type(50 * k_ms, "x")}, 'x', ""},
      {"30 and 1 more add up", {move(5 * k_ms, 30, 0), move(50 * k_ms, 1, 0)}, key::right, ""},
      {"30 right and 30 left cancel out", {move(5 * k_ms, 30, 0), move(20 * k_ms, -30, 0), type(50 * k_ms, "y")}, 'y', ""},
      {"21 down", {move(5 * k_ms, 0, 21)}, key::down, ""},
      {"21 up", {move(5 * k_ms, 0, -21)}, key::up, ""},
      {"20 down is not yet a move", {move(5 * k_ms, 0, 20), type(50 * k_ms, "z")}, 'z', ""},
      {"diagonal gives the horizontal key", {move(5 * k_ms, 40, -40)}, key::right, ""},
      {"diagonal to the left", {move(5 * k_ms, -40, 40)}, key::left, ""},
      {"25 up and 10 left", {move(5 * k_ms, -10, -25)}, key::up, ""},
      {"left press", {left(5 * k_ms)}, key::enter, ""},
      {"right press", {right(5 * k_ms)}, key::esc, ""},
      {"both presses: left first", {left(k_first_iteration) + right(k_first_iteration)}, key::enter, ""},
      {"motion beats a press", {move(k_first_iteration, 31, 0) + left(k_first_iteration)}, key::right, ""},
      {"motion beats a waiting key, which stays", {move(k_first_iteration, 31, 0) + type(k_first_iteration, "k")}, key::right, "k"},
      {"a press beats a waiting key, which stays", {right(k_first_iteration) + type(k_first_iteration, "k")}, key::esc, "k"},
      {"a key alone", {type(5 * k_ms, "q")}, 'q', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine for each case keeps motion, press counts and queued keys from leaking into
    // the next. The binding makes the toolbox calls act on it in place of the fixture's machine.
    Machine fresh;
    platform::MachineBinding bind(fresh);
    toolbox_test::TimedInput timed;
    timed.limit_ns = 1'000'000'000ULL;
    fresh.backend = &timed;
    for (const Step& s : c.steps) timed.events.push_back({s.at_ns, act(s)});
    // A flag of 1 says that the mouse has been found already. Without it the first call would
    // reset the driver and drop motion that the case depends on.
    toolbox::getkey_state.mouse_flag = 1;
    EXPECT_EQ(toolbox::getkey_or_mouse(), c.key);
    EXPECT_EQ(waiting(fresh), c.still_waiting);
  }
}

TEST_F(Getkey, presses_made_before_getkey_or_mouse_do_not_count) {
  toolbox::getkey_state.mouse_flag = 1;
  // Run directly and not scheduled, so the clicks are in the driver's counts before the call
  // starts. If they counted, the result would be Enter or Esc.
  act(left(0) + right(0))(machine);
  play({type(5 * k_ms, "k")});
  EXPECT_EQ(toolbox::getkey_or_mouse(), 'k');
}

TEST_F(Getkey, getkey_or_mouse_returns_extended_keys_whole) {
  toolbox::getkey_state.mouse_flag = 1;
  machine.console.push_extended(0x44);
  EXPECT_EQ(toolbox::getkey_or_mouse(), key::f10);
  EXPECT_TRUE(machine.console.bytes.empty());
}

TEST_F(Getkey, first_getkey_or_mouse_only_resets_the_driver_which_drops_earlier_motion) {
  machine.mouse.host_mickeys(40, 0);     // would be Right if it were read
  // Driver function 7 sets the horizontal limits, here 10 to 632. This gives the reset something
  // visible to undo.
  platform::Registers confine{7, 0, 10, 632};
  machine.mouse.interrupt(confine);
  machine.mouse.cursor_counter = 0;
  machine.console.push_char('k');

  EXPECT_EQ(toolbox::getkey_or_mouse(), 'k');
  EXPECT_EQ(toolbox::getkey_state.mouse_flag, 1);
  EXPECT_EQ(machine.mouse.limits.x1, 0) << "the reset gave back the whole screen";
  EXPECT_EQ(machine.mouse.limits.x2, 639);
  EXPECT_FALSE(machine.mouse.cursor_visible());
  // The reset puts the cursor at the centre of the 640 by 480 screen.
  EXPECT_EQ(machine.mouse.x, 320);
  EXPECT_EQ(machine.mouse.y, 240);

  // The limits are narrowed again so that a second reset would show as x1 going back to 0.
  machine.mouse.interrupt(confine);
  machine.console.push_char('j');
  EXPECT_EQ(toolbox::getkey_or_mouse(), 'j');
  EXPECT_EQ(machine.mouse.limits.x1, 10) << "later calls do not reset";
}

TEST_F(Getkey, without_a_mouse_getkey_or_mouse_waits_for_keys_only) {
  machine.mouse.installed = false;
  // The gestures are placed before each key, so either call would return too early if it still
  // looked at the mouse. The second call starts with the flag at -1, left by the first.
  play({move(5 * k_ms, 40, 0) + left(5 * k_ms), type(50 * k_ms, "k"), move(60 * k_ms, 0, 40), type(90 * k_ms, "m")});
  EXPECT_EQ(toolbox::getkey_or_mouse(), 'k');
  EXPECT_EQ(toolbox::getkey_state.mouse_flag, -1);
  EXPECT_EQ(toolbox::getkey_or_mouse(), 'm');
}

}  // namespace
