// sound: the timer and speaker programming of each tone, and the durations of the signals.
#include "toolbox/sound.h"

#include "platform/machine/clock.h"
#include "toolbox_fixture.h"

namespace {

using platform::k_tick_ns;
using toolbox_test::ToolboxTest;

class Sound : public ToolboxTest {
 protected:
  uint16_t divisor() const { return machine.speaker.divisor; }
  uint64_t commands() const { return machine.speaker.commands_written; }
  uint8_t port61() const { return machine.speaker.system_control; }
};

TEST_F(Sound, divisor_is_the_low_16_bits_of_the_truncated_quotient) {
  struct Case {
    int16_t frequency;
    uint16_t divisor;
  };
  // The timer's 1193180 Hz is divided by the frequency, the fraction dropped and the low 16 bits
  // kept. For 18 that is 66287 - 65536 = 751; for -660 it is 65536 - 1807 = 63729.
  const Case cases[] = {
      {660, 1807},            // low byte 0x0F, high byte 0x07
      {18, 751},              // 66287 does not fit in 16 bits
      {19, 62798},
      {-660, 63729},          // -1807 as 16 bits
      {1, 13532},             // 1193180 mod 65536
      {32767, 36},
  };
  for (const Case& c : cases) {
    toolbox::sound(c.frequency);
    EXPECT_EQ(divisor(), c.divisor) << c.frequency;
    // Bits 0 and 1 of port 61 open the timer's gate and connect it to the speaker; a tone is heard
    // only with both set.
    EXPECT_EQ(port61() & 3, 3) << c.frequency;
  }
  toolbox::silence();
}

TEST_F(Sound, command_byte_goes_once_per_tone_after_silence_and_port_61_is_read_again) {
  const uint8_t found = machine.speaker.system_control;
  toolbox::sound(660);
  EXPECT_EQ(commands(), 1u);
  EXPECT_EQ(machine.speaker.mode, 3);
  EXPECT_EQ(machine.speaker.access, platform::TimerAccess::low_then_high);
  EXPECT_EQ(toolbox::sound_state.control, found);
  EXPECT_EQ(toolbox::sound_state.control_flag, 0);

  machine.speaker.system_control = 0x3F;  // not re-read while a tone plays
  toolbox::sound(500);
  EXPECT_EQ(commands(), 1u);
  EXPECT_EQ(divisor(), 2386);
  // The port is built from the byte saved at the first tone, so the 0x3F written meanwhile is not
  // picked up.
  EXPECT_EQ(port61(), found | 3);

  toolbox::silence();
  EXPECT_EQ(port61(), found) << "the saved byte goes back";
  EXPECT_EQ(toolbox::sound_state.control_flag, 1);
  EXPECT_EQ(machine.speaker.frequency(), 0.0);

  // After silence the next tone starts from the beginning: it reads the port again, saves 0x34 and
  // writes 0x34 | 3 = 0x37, with a new command byte.
  machine.speaker.system_control = 0x34;
  toolbox::sound(440);
  EXPECT_EQ(commands(), 2u);
  EXPECT_EQ(toolbox::sound_state.control, 0x34);
  EXPECT_EQ(port61(), 0x37);
}

TEST_F(Sound, zero_frequency_leaves_the_speaker_alone) {
  toolbox::sound(0);
  EXPECT_EQ(commands(), 0u);
  EXPECT_EQ(port61(), 0x30);
  EXPECT_EQ(toolbox::sound_state.control_flag, 1);
  EXPECT_TRUE(tones.empty());

  toolbox::sound(660);
  toolbox::sound(0);
  EXPECT_EQ(divisor(), 1807) << "the tone goes on";
  EXPECT_EQ(port61(), 0x33);
}

TEST_F(Sound, wait_ticks_counts_changes_of_the_elapsed_clock) {
  // Starting at 10.5 ticks, the three changes come at 11, 12 and 13, so the wait lasts only 2.5
  // ticks. The elapsed time of a wait depends on where in a tick it begins.
  machine.advance_to(10 * k_tick_ns + k_tick_ns / 2);  // the first tick is half gone
  toolbox::wait_ticks(3);
  EXPECT_EQ(machine.clock.ticks(), 13u);
  EXPECT_LT(machine.clock.now_ns - 13 * k_tick_ns, k_tick_ns / 100);
  toolbox::wait_ticks(0);
  EXPECT_EQ(machine.clock.ticks(), 13u);
}

TEST_F(Sound, note_plays_for_its_ticks_and_ends_silent) {
  // Starting on a tick boundary makes three changes equal three whole ticks; from mid-tick the
  // tone would be shorter.
  machine.advance_to(4 * k_tick_ns);
  toolbox::note(660, 3);
  const auto& ch = tones;
  ASSERT_EQ(ch.size(), 2u);
  EXPECT_NEAR(ch[0].frequency_hz, 660.3, 0.1);
  EXPECT_EQ(ch[1].frequency_hz, 0.0);
  EXPECT_NEAR(static_cast<double>(ch[1].time_ns - ch[0].time_ns), 3.0 * k_tick_ns, k_tick_ns / 100.0);
  EXPECT_EQ(toolbox::sound_state.control_flag, 1);
}

TEST_F(Sound, warble_plays_four_tones_of_a_tick_each) {
  machine.advance_to(7 * k_tick_ns);
  toolbox::warble(1);
  const auto& ch = tones;
  ASSERT_EQ(ch.size(), 5u);
  // The divisors belong to 500, 2000, 1000 and 750 Hz, and dividing back gives the exact pitch
  // after truncation. The fifth entry is the silence, due four ticks after the start.
  const double expected[] = {1193180.0 / 2386, 1193180.0 / 596, 1193180.0 / 1193, 1193180.0 / 1590, 0.0};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(ch[i].frequency_hz, expected[i]) << i;
    EXPECT_NEAR(static_cast<double>(ch[i].time_ns - ch[0].time_ns), i * double(k_tick_ns), k_tick_ns / 100.0) << i;
  }
  // About 0.22 s in all.
  EXPECT_NEAR(static_cast<double>(ch[4].time_ns - ch[0].time_ns) / 1e9, 0.22, 0.005);
  EXPECT_EQ(commands(), 1u) << "no silence between the tones";
}

TEST_F(Sound, siren_sweeps_up_and_down_and_ends_silent) {
  toolbox::siren(2);
  const auto& ch = tones;
  ASSERT_FALSE(ch.empty());
  EXPECT_NEAR(ch.front().frequency_hz, 50.0, 0.01);
  EXPECT_EQ(ch.back().frequency_hz, 0.0);
  double highest = 0;
  for (const auto& c : ch) highest = std::max(highest, c.frequency_hz);
  // The peak is not exactly 2000: the divisor is truncated to 596, which gives about 2002 Hz.
  EXPECT_NEAR(highest, 2000.0, 5.0);
  // One command byte for the whole sweep means the siren changes pitch without going silent in
  // between.
  EXPECT_EQ(commands(), 1u);
  EXPECT_EQ(toolbox::sound_state.control_flag, 1);
}

}  // namespace
