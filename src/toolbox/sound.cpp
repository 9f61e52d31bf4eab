// sound: tones on the PC speaker through timer channel 2 and port 0x61, and waits in clock ticks.
#include "toolbox/sound.h"

#include "platform/machine/pc.h"

namespace toolbox {

SoundState sound_state;

namespace {

constexpr uint16_t k_port_timer_command = 0x43;
constexpr uint16_t k_port_timer_data2 = 0x42;
constexpr uint16_t k_port_system_control = 0x61;
// Channel 2, low byte then high byte, mode 3 (square wave), binary count.
constexpr uint8_t k_channel2_square_wave = 0xB6;
// Port 0x61 bits 0 (timer 2 gate) and 1 (speaker data): both on sound the speaker.
constexpr uint16_t k_speaker_on = 0x03;
constexpr int32_t k_timer_input_hz = 1193180;

void write_divisor(uint16_t divisor) {
  platform::outp(k_port_timer_data2, static_cast<uint8_t>(divisor & 0xFF));
  platform::outp(k_port_timer_data2, static_cast<uint8_t>(divisor >> 8));
}

}  // namespace

// A frequency of 0 has no divisor: the call returns without touching the speaker, so whatever
// plays (or the silence) simply goes on.
void sound(int16_t frequency) {
  if (frequency == 0) return;
  // Only the low 16 bits of the quotient reach the timer: 18 Hz and below, and negative
  // frequencies, give what those bits say.
  uint16_t divisor = static_cast<uint16_t>(k_timer_input_hz / frequency);
  if (sound_state.control_flag) {
    platform::outp(k_port_timer_command, k_channel2_square_wave);
    write_divisor(divisor);
    sound_state.control = platform::inp(k_port_system_control);
    sound_state.control_flag = 0;
  } else {
    write_divisor(divisor);
  }
  platform::outp(k_port_system_control, static_cast<uint8_t>(sound_state.control | k_speaker_on));
}

void silence() {
  platform::outp(k_port_system_control, static_cast<uint8_t>(sound_state.control));
  sound_state.control_flag = 1;
}

// Busy-waits on the elapsed-time clock, which moves once a timer tick; the first tick may be short.
void wait_ticks(uint16_t ticks) {
  while (ticks > 0) {
    int32_t start = platform::elapsed_clock();
    while (platform::elapsed_clock() == start) {
    }
    --ticks;
  }
}

void note(int16_t frequency, uint16_t ticks) {
  sound(frequency);
  wait_ticks(ticks);
  silence();
}

void warble(int16_t count) {
  constexpr int16_t k_tones[] = {500, 2000, 1000, 750};
  for (int16_t i = 0; i < count; ++i) {
    for (int16_t f : k_tones) {
      sound(f);
      wait_ticks(1);
    }
  }
  silence();
}

void siren(int16_t count) {
  sound(50);
  for (int16_t i = 0; i < count; ++i) {
    for (int16_t f = 50; f <= 1999; ++f) sound(f);
    for (int16_t f = 2000; f >= 51; --f) sound(f);
  }
  silence();
}

}  // namespace toolbox
