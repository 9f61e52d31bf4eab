// sound: tones on the PC speaker through timer channel 2 and port 0x61, and timed waits.
#pragma once

#include <cstdint>

namespace toolbox {

struct SoundState {
  uint16_t control = 0;      // port 0x61 as found when a tone starts after silence
  int16_t control_flag = 1;  // 1 while silent: the next tone programs the timer fully
};
extern SoundState sound_state;

void sound(int16_t frequency);
void silence();
void wait_ticks(uint16_t ticks);
void note(int16_t frequency, uint16_t ticks);
void warble(int16_t count);
void siren(int16_t count);

}  // namespace toolbox
