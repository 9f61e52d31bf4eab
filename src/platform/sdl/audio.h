// The speaker through SDL audio: a square wave rendered for emulated time as it passes, so
// tones last as long as they should at any speed.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/present/square_wave.h"

namespace platform::sdl {

// The SDL side: one queued output device, or none (then nothing is rendered at all). The device
// is opened on a thread of its own, since SDL's start of audio probes the sound servers and the
// sound cards (a tenth of a second on some machines): meanwhile the wave takes the speaker's
// changes from the start on, and the first feed once the device is open queues what sounded.
struct Audio {
  uint32_t device = 0;     // the open device, once the opening has been collected
  bool tried = false;      // opening is tried once: no device means silence, without complaint
  bool listening = false;  // the wave takes the speaker's changes: the device is open or opening
  std::thread opener;
  std::atomic<bool> opened{false};  // the opener has finished; then opened_device is its result
  uint32_t opened_device = 0;
  bool held = false;  // the device's lock is taken while nothing sounds (see hold_device)
  uint64_t silent_since_ns = 0;  // emulated time the wave fell silent (0: it sounds)
  present::SquareWave wave;
  std::vector<int16_t> buffer;
};

// Starts opening the device, beside the caller; the wave starts at emulated time now_ns.
void open_audio(Audio& a, uint64_t now_ns);
// Waits until the opening has finished (before SDL's subsystems are shut down or started again).
void finish_opening_audio(Audio& a);
// Plays out what is still queued (a second at most), then closes the device.
void close_audio(Audio& a);
void audio_tone_change(Audio& a, uint64_t t_ns, double frequency_hz);
// Queues what the speaker sounded up to emulated time now_ns (nothing until the device is open).
void feed_audio(Audio& a, uint64_t now_ns);
// True while the speaker sounds (the wave must then keep being fed while the program waits).
bool audio_sounding(const Audio& a);

}  // namespace platform::sdl
