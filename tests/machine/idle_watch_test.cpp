// The idle watch through the PC's own input calls: a polling loop is idle after a quiet while,
// anything shown, sounded, typed or done between the polls starts the while again, and a key
// read with nothing waiting is idle at once.
#include "platform/machine/idle_watch.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/machine/machine.h"
#include "platform/machine/pc.h"

namespace platform {
namespace {

constexpr uint64_t k_ms = 1000000;

// The main loop's idle pass: one mouse status call and one key test (90 us).
void idle_pass() {
  Registers in, out;
  in.ax = 3;
  int86(0x33, in, out);
  kbhit();
}

// Idle passes until the clock reaches t.
void poll_until(Machine& m, uint64_t t) {
  while (m.clock.now_ns < t) idle_pass();
}

void sound_on(Machine&) {
  outp(0x43, 0xB6);
  outp(0x42, 0xA9);
  outp(0x42, 0x04);
  outp(0x61, 0x03);
}

TEST(IdleWatch, polling_with_nothing_happening_is_idle_after_the_quiet_while) {
  Machine m;
  MachineBinding bind(m);
  EXPECT_FALSE(m.idle_watch.idle(m)) << "a program that never polled is not waiting";
  poll_until(m, k_quiet_ns - 1 * k_ms);
  EXPECT_FALSE(m.idle_watch.idle(m));
  poll_until(m, k_quiet_ns + 1 * k_ms);
  EXPECT_TRUE(m.idle_watch.idle(m));
  // Work after the last poll: busy again once it is longer than a pass.
  m.clock.now_ns += k_poll_gap_ns + 1;
  EXPECT_FALSE(m.idle_watch.idle(m));
}

TEST(IdleWatch, what_happens_between_polls_starts_the_quiet_while_again) {
  struct Case {
    const char* what;
    std::function<void(Machine&)> happen;
  };
  const Case cases[] = {
      {"a pixel drawn", [](Machine& m) { ++m.graphics.frame_generation; }},
      {"a palette entry set", [](Machine& m) { ++m.graphics.palette_generation; }},
      {"the speaker sounding", sound_on},
      {"the graphics mode left", [](Machine& m) { m.graphics.graphics_mode = !m.graphics.graphics_mode; }},
      {"work longer than a pass between two polls", [](Machine& m) { m.clock.now_ns += k_poll_gap_ns + 1; }},
      {"input given", [](Machine& m) { m.idle_watch.input_came(m.clock.now_ns); }},
  };
  for (const Case& c : cases) {
    Machine m;
    MachineBinding bind(m);
    poll_until(m, 2 * k_quiet_ns);
    ASSERT_TRUE(m.idle_watch.idle(m)) << c.what;
    c.happen(m);
    const uint64_t at = m.clock.now_ns;
    idle_pass();
    EXPECT_FALSE(m.idle_watch.idle(m)) << c.what;
    poll_until(m, at + k_quiet_ns - 1 * k_ms);
    EXPECT_FALSE(m.idle_watch.idle(m)) << c.what;
    poll_until(m, at + k_quiet_ns + 1 * k_ms);
    EXPECT_TRUE(m.idle_watch.idle(m)) << c.what;
  }
}

TEST(IdleWatch, a_key_waiting_is_never_idle_until_it_is_taken) {
  Machine m;
  MachineBinding bind(m);
  poll_until(m, 2 * k_quiet_ns);
  m.console.push_char('a');
  EXPECT_FALSE(m.idle_watch.idle(m));
  poll_until(m, 4 * k_quiet_ns);  // a loop that never reads it
  EXPECT_FALSE(m.idle_watch.idle(m));
  EXPECT_EQ(getch(), 'a');
  EXPECT_FALSE(m.idle_watch.idle(m)) << "taking the key is input: the program reacts to it";
  poll_until(m, m.clock.now_ns + k_quiet_ns + 1 * k_ms);
  EXPECT_TRUE(m.idle_watch.idle(m));
}

// Calls the test's check from inside the key read, where a backend waits for input.
class CheckingBackend : public Backend {
 public:
  std::function<void(Machine&)> check;
  bool open_display(Machine&) override { return true; }
  void close_display(Machine&) override {}
  void sync(Machine&) override {}
  void wait_for_input(Machine& m) override {
    check(m);
    m.console.push_char('k');
  }
};

TEST(IdleWatch, a_key_read_with_nothing_waiting_is_idle_at_once_and_ends_with_the_key) {
  Machine m;
  MachineBinding bind(m);
  CheckingBackend backend;
  m.backend = &backend;
  ++m.graphics.frame_generation;  // drawn just before the read: nothing more can come
  bool idle_in_read = false;
  backend.check = [&](Machine& mm) { idle_in_read = mm.idle_watch.idle(mm); };
  EXPECT_EQ(getch(), 'k');
  EXPECT_TRUE(idle_in_read);
  EXPECT_FALSE(m.idle_watch.idle(m));
  m.backend = nullptr;
}

}  // namespace
}  // namespace platform
