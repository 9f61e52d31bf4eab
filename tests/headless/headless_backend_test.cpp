// The headless backend: display setting, scripted events on sync, jumps on blocking reads, power-off.
#include "platform/headless/headless_backend.h"

#include <gtest/gtest.h>

#include "platform/host/script.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Plays short scripts through the headless backend on a Machine whose emulated clock the tests
// mostly set by hand. Script times are emulated too: sync delivers the events that are due at the
// clock's present value, while wait_for_input moves the clock forward itself. When the script is
// over, either call ends the run by throwing PowerOff.
std::unique_ptr<ScriptPlayer> script_of(const std::string& text) {
  ScriptError error;
  auto player = ScriptPlayer::parse(text, error);
  EXPECT_NE(player, nullptr) << error.message;
  return player;
}

TEST(HeadlessBackend, display_opens_unless_switched_off) {
  auto script = script_of("wait 1s\n");
  Machine m;
  EXPECT_TRUE(make_headless_backend(*script, true)->open_display(m));
  EXPECT_FALSE(make_headless_backend(*script, false)->open_display(m));
}

TEST(HeadlessBackend, sync_applies_due_events_and_switches_off_at_the_end) {
  auto script = script_of("wait 10ms\nkey a\nwait 10ms\n");
  auto backend = make_headless_backend(*script, true);
  Machine m;
  // Halfway to the key event at 10 ms, so this sync must deliver nothing.
  m.clock.now_ns = 5000000;
  backend->sync(m);
  EXPECT_TRUE(m.console.bytes.empty());
  m.clock.now_ns = 10000000;
  backend->sync(m);
  EXPECT_EQ(m.console.bytes.size(), 1u);
  m.clock.now_ns = 15000000;
  backend->sync(m);  // exhausted, but the script's last wait is not over
  // The two waits add up to 10 + 10 = 20 ms, the script's end.
  m.clock.now_ns = 20000000;
  EXPECT_THROW(backend->sync(m), PowerOff);
}

TEST(HeadlessBackend, blocking_read_jumps_to_the_next_event_then_idles_to_the_end) {
  auto script = script_of("wait 2s\nkey x\nwait 3s\n");
  auto backend = make_headless_backend(*script, true);
  Machine m;
  backend->wait_for_input(m);
  EXPECT_EQ(m.clock.now_ns, 2000000000u);
  EXPECT_EQ(m.console.bytes.front(), 'x');
  EXPECT_THROW(backend->wait_for_input(m), PowerOff);
  // The remaining 3 s are added before the throw: 2 s + 3 s = 5 s.
  EXPECT_EQ(m.clock.now_ns, 5000000000u);
}

TEST(HeadlessBackend, blocking_read_ends_a_wait_idle_at_once_and_the_script_goes_on_from_there) {
  auto script = script_of("wait 2s\nwait idle\nwait 1s\nkey x\nwait 1s\nwait idle\n");
  auto backend = make_headless_backend(*script, true);
  Machine m;
  m.idle_watch.blocked_in_key_read(m);  // as getch does before it waits
  backend->wait_for_input(m);
  EXPECT_EQ(m.clock.now_ns, 2000000000u);
  // This call only ended the idle wait; the key is due 1 s later and takes a second call.
  EXPECT_TRUE(m.console.bytes.empty());
  backend->wait_for_input(m);
  EXPECT_EQ(m.clock.now_ns, 3000000000u);
  EXPECT_EQ(m.console.bytes.front(), 'x');
  m.console.bytes.clear();
  // The last line waits for the program too: the machine is switched off once it is idle.
  m.clock.now_ns = 4500000000u;
  ++m.graphics.frame_generation;  // still drawing: the run goes on
  m.idle_watch.polled(m);
  backend->sync(m);
  m.idle_watch.blocked_in_key_read(m);
  // This call still returns; the next one finds the script over and throws, with no time added.
  backend->wait_for_input(m);
  EXPECT_THROW(backend->wait_for_input(m), PowerOff);
  EXPECT_EQ(m.clock.now_ns, 4500000000u);
}

TEST(HeadlessBackend, clock_runs_through_the_machine_and_the_script_ends_the_run) {
  auto script = script_of("move 10 20\nwait 50ms\n");
  auto backend = make_headless_backend(*script, true);
  Machine m;
  m.backend = backend.get();
  // The loop is bounded at 1000000 steps of 0.1 ms, 100 s in all, so a script that fails to end
  // fails the test instead of hanging it.
  EXPECT_THROW(
      for (int i = 0; i < 1000000; ++i) m.advance_to(m.clock.now_ns + 100000), PowerOff);
  EXPECT_EQ(m.mouse.x, 10);
  EXPECT_GE(m.clock.now_ns, 50000000u);
  // The end is noticed at a sync, so the clock may run slightly past 50 ms.
  EXPECT_LT(m.clock.now_ns, 50000000u + 2 * k_sync_interval_ns);
}

}  // namespace
}  // namespace platform
