// Timer channel 2 and the speaker gate: command bytes, divisor bytes and what the speaker sounds.
#include <gtest/gtest.h>

#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "platform/machine/speaker.h"

namespace {

using platform::Speaker;
using platform::TimerAccess;

// Programs a Speaker byte by byte through its ports and checks the decoded settings and the
// resulting frequency. A tone needs a command byte at 0x43, the divisor at 0x42 in the form that
// the command chose, and both low bits of port 0x61, which this constant holds. playing() performs
// those steps in order, so a test can start from a sounding speaker and change one thing. The last
// test uses the port functions on a bound Machine instead, to see the changes with their times.
constexpr uint8_t k_speaker_on = 0x03;

Speaker playing(uint16_t divisor) {
  Speaker s;
  // 0xB6 is channel 2, low byte then high byte, mode 3, binary. The divisor bytes must follow in
  // that order: 1807 is 0x070F, sent as 0x0F and 0x07.
  s.write(0x43, 0xB6);
  s.write(0x42, static_cast<uint8_t>(divisor & 0xFF));
  s.write(0x42, static_cast<uint8_t>(divisor >> 8));
  // The gate bits are added to what the port already holds, so its other bits keep their values.
  s.write(0x61, static_cast<uint8_t>(s.read(0x61) | k_speaker_on));
  return s;
}

TEST(Speaker, command_byte_selects_access_mode_and_bcd_for_channel_two_only) {
  Speaker s;
  s.write(0x43, 0xB6);
  EXPECT_EQ(s.access, TimerAccess::low_then_high);
  EXPECT_EQ(s.mode, 3);
  EXPECT_FALSE(s.bcd);
  s.write(0x43, 0x94);  // channel 2, low byte only, mode 2
  EXPECT_EQ(s.access, TimerAccess::low_only);
  EXPECT_EQ(s.mode, 2);
  s.write(0x43, 0x36);  // channel 0: the clock's business
  s.write(0x43, 0x80);  // channel 2 latch: programming unchanged
  EXPECT_EQ(s.access, TimerAccess::low_only);
  EXPECT_EQ(s.mode, 2);
  s.write(0x43, 0xBD);  // mode 6 is mode 2, BCD
  EXPECT_EQ(s.mode, 2);
  EXPECT_TRUE(s.bcd);
  // The count covers every write to 0x43, including the one for channel 0 and the latch.
  EXPECT_EQ(s.commands_written, 5u);
}

TEST(Speaker, divisor_takes_its_bytes_as_the_access_mode_says) {
  Speaker s;
  s.write(0x43, 0xB6);
  s.write(0x42, 0x0F);
  EXPECT_EQ(s.divisor, 0) << "half a count changes nothing";
  s.write(0x42, 0x07);
  EXPECT_EQ(s.divisor, 1807);
  // After a full pair the next byte is a low byte again, so a new divisor needs no new command.
  s.write(0x42, 0x34);
  s.write(0x42, 0x12);
  EXPECT_EQ(s.divisor, 0x1234);

  s.write(0x43, 0x96);  // low byte only
  s.write(0x42, 0x55);
  // A single-byte mode sets the other byte to 0 rather than keeping the old 0x12.
  EXPECT_EQ(s.divisor, 0x0055);
  s.write(0x43, 0xA6);  // high byte only
  s.write(0x42, 0x55);
  EXPECT_EQ(s.divisor, 0x5500);

  s.write(0x43, 0xB6);
  s.write(0x42, 0x01);
  s.write(0x43, 0xB6);  // a new command starts the byte pair afresh
  s.write(0x42, 0x0F);
  // Had the stray 0x01 been kept as the low byte, 0x0F would have completed the pair as 0x0F01.
  s.write(0x42, 0x07);
  EXPECT_EQ(s.divisor, 1807);
}

TEST(Speaker, sounds_only_while_both_gate_bits_are_set) {
  struct Case {
    uint8_t port61;
    bool sounds;
  };
  const Case cases[] = {{0x30, false}, {0x31, false}, {0x32, false}, {0x33, true}, {0x03, true}, {0xFF, true}};
  for (const Case& c : cases) {
    Speaker s = playing(1807);
    s.write(0x61, c.port61);
    EXPECT_EQ(s.read(0x61), c.port61);
    if (c.sounds)
      EXPECT_NEAR(s.frequency(), 660.31, 0.01) << int(c.port61);
    else
      EXPECT_EQ(s.frequency(), 0.0) << int(c.port61);
  }
}

TEST(Speaker, frequency_is_the_input_clock_over_the_divisor) {
  struct Case {
    uint16_t divisor;
    double hz;
  };
  // A divisor of 0 counts as 65536, the longest period, about 18.2 Hz.
  const Case cases[] = {{1807, 1193180.0 / 1807}, {751, 1193180.0 / 751}, {1, 1193180.0}, {0, 1193180.0 / 65536}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(playing(c.divisor).frequency(), c.hz) << c.divisor;

  Speaker bcd = playing(0x1000);  // BCD 1000
  bcd.write(0x43, 0xB7);
  bcd.write(0x42, 0x00);
  // The same bits 0x1000 now mean decimal 1000 instead of 4096.
  bcd.write(0x42, 0x10);
  EXPECT_DOUBLE_EQ(bcd.frequency(), 1193.18);
}

TEST(Speaker, machine_stamps_each_change_of_sound_with_its_time) {
  platform::Machine m;
  platform::MachineBinding bind(m);
  std::vector<platform::ToneChange> changes;
  m.tone_listener = [&](const platform::ToneChange& c) { changes.push_back(c); };
  m.advance_to(5'000'000);
  platform::outp(0x43, 0xB6);
  platform::outp(0x42, 0x0F);
  platform::outp(0x42, 0x07);
  EXPECT_TRUE(changes.empty()) << "programmed but gated off";
  platform::outp(0x61, static_cast<uint8_t>(platform::inp(0x61) | 3));
  uint64_t on = m.clock.now_ns;
  m.advance_to(on + 1'000'000);
  platform::outp(0x42, 0x00);  // half a divisor: no change yet
  // Low byte 0 and high byte 8 make 2048, and 1193180 / 2048 is 582.61 Hz. Only this second byte
  // reports a change.
  platform::outp(0x42, 0x08);
  uint64_t changed = m.clock.now_ns;
  platform::outp(0x61, 0x30);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].time_ns, on);
  EXPECT_NEAR(changes[0].frequency_hz, 660.31, 0.01);
  EXPECT_EQ(changes[1].time_ns, changed);
  EXPECT_NEAR(changes[1].frequency_hz, 582.61, 0.01);
  EXPECT_EQ(changes[2].frequency_hz, 0.0);
}

}  // namespace
