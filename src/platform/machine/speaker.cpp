// Channel 2 of the interval timer as the speaker's tone generator, and the gate of port 0x61.
#include "platform/machine/speaker.h"

#include "platform/machine/clock.h"

namespace platform {

namespace {

// The timer's input clock k_pit_hz is the NTSC colour burst (14.31818 MHz) divided by 12.
constexpr uint8_t k_speaker_channel = 2;
constexpr uint8_t k_floating_bus = 0xFF;  // what a port with no device answers

constexpr uint8_t bits(SystemControl b) { return static_cast<uint8_t>(b); }

// A BCD count holds four decimal digits; 0 stands for 10000 as the binary 0 stands for 65536.
uint32_t bcd_value(uint16_t count) {
  uint32_t value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) value = value * 10 + ((count >> shift) & 0xF);
  return value;
}

}  // namespace

TimerCommand decode_timer_command(uint8_t value) {
  uint8_t mode = (value >> 1) & 0x7;
  if (mode >= 6) mode -= 4;  // the chip ignores the top mode bit for modes 2 and 3
  return TimerCommand{static_cast<uint8_t>(value >> 6), static_cast<TimerAccess>((value >> 4) & 0x3),
                      static_cast<TimerMode>(mode), (value & 1) != 0};
}

void Speaker::write(uint16_t port, uint8_t value) {
  switch (port) {
    case k_port_timer_command: {
      ++commands_written;
      TimerCommand cmd = decode_timer_command(value);
      // Channels 0 and 1 drive the clock and memory refresh; they do not sound.
      if (cmd.channel != k_speaker_channel) return;
      // A latch command freezes the count for reading and leaves the programming alone.
      if (cmd.access == TimerAccess::latch) return;
      access = cmd.access;
      mode = static_cast<uint8_t>(cmd.mode);
      bcd = cmd.bcd;
      expect_high = false;
      return;
    }
    case k_port_timer_data2:
      switch (access) {
        case TimerAccess::low_only: divisor = value; return;
        case TimerAccess::high_only: divisor = static_cast<uint16_t>(value << 8); return;
        case TimerAccess::latch:
        case TimerAccess::low_then_high:
          // The new count takes effect only when its second byte arrives.
          if (!expect_high) {
            low_byte = value;
            expect_high = true;
          } else {
            divisor = static_cast<uint16_t>(low_byte | (value << 8));
            expect_high = false;
          }
          return;
      }
      return;
    case k_port_system_control:
      system_control = value;
      return;
    default:
      return;
  }
}

uint8_t Speaker::read(uint16_t port) const {
  if (port == k_port_system_control) return system_control;
  return k_floating_bus;
}

double Speaker::frequency() const {
  uint8_t gate = bits(SystemControl::timer2_gate) | bits(SystemControl::speaker_data);
  if ((system_control & gate) != gate) return 0.0;
  uint32_t count = bcd ? bcd_value(divisor) : divisor;
  if (count == 0) count = bcd ? 10000 : 65536;
  return static_cast<double>(k_pit_hz) / static_cast<double>(count);
}

}  // namespace platform
