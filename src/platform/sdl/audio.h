// The speaker through SDL audio: a square wave rendered for emulated time as it passes, so
// tones last as long as they should at any speed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/present/square_wave.h"

namespace platform::sdl {

// The SDL side: one queued output device, or none (then nothing is rendered at all).
struct Audio {
  uint32_t device = 0;
  bool tried = false;  // opening is tried once: no device means silence, without complaint
  present::SquareWave wave;
  std::vector<int16_t> buffer;
};

void open_audio(Audio& a, uint64_t now_ns);
// Plays out what is still queued (a second at most), then closes the device.
void close_audio(Audio& a);
void audio_tone_change(Audio& a, uint64_t t_ns, double frequency_hz);
// Queues what the speaker sounded up to emulated time now_ns.
void feed_audio(Audio& a, uint64_t now_ns);
// True while the speaker sounds (the wave must then keep being fed while the program waits).
bool audio_sounding(const Audio& a);

}  // namespace platform::sdl
