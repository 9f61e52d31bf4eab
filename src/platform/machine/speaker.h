// Channel 2 of the interval timer and the speaker gate of port 0x61.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint16_t k_port_timer_data2 = 0x42;
inline constexpr uint16_t k_port_timer_command = 0x43;
inline constexpr uint16_t k_port_system_control = 0x61;

// Port 0x61: bit 0 gates timer channel 2, bit 1 connects it to the speaker.
enum class SystemControl : uint8_t { timer2_gate = 0x01, speaker_data = 0x02 };

// The timer's access modes (command bits 5-4).
enum class TimerAccess : uint8_t { latch = 0, low_only = 1, high_only = 2, low_then_high = 3 };

// The timer's counting modes (command bits 3-1); 6 and 7 are aliases of 2 and 3 on the 8253/8254.
enum class TimerMode : uint8_t {
  interrupt_on_terminal_count = 0,
  one_shot = 1,
  rate_generator = 2,
  square_wave = 3,
  software_strobe = 4,
  hardware_strobe = 5,
};

// The command byte of port 0x43: SC1 SC0 | RW1 RW0 | M2 M1 M0 | BCD.
struct TimerCommand {
  uint8_t channel;      // 0..2, 3 is the 8254's read-back command
  TimerAccess access;
  TimerMode mode;
  bool bcd;
};
TimerCommand decode_timer_command(uint8_t value);

struct ToneChange {
  uint64_t time_ns;
  double frequency_hz;  // 0: silent
};

struct Speaker {
  // Timer channel 2.
  uint16_t divisor = 0;          // 0 stands for 65536
  TimerAccess access = TimerAccess::low_then_high;
  uint8_t mode = 3;
  bool bcd = false;              // command bit 0: the count is four BCD digits
  bool expect_high = false;      // next data byte is the high byte
  uint8_t low_byte = 0;
  uint64_t commands_written = 0; // command bytes seen (for tests of the toolbox)
  // Port 0x61.
  uint8_t system_control = 0x30;

  // What the machine last reported the speaker to sound (0: silent), so only changes are told.
  double reported_hz = 0.0;

  void write(uint16_t port, uint8_t value);
  uint8_t read(uint16_t port) const;
  // What the speaker sounds now: 1193180 / divisor while both gate bits are set, else 0.
  double frequency() const;
};

}  // namespace platform
