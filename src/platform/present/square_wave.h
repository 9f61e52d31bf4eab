// The speaker's square wave as samples, rendered for emulated time as it passes. No SDL here:
// the browser backend plays the same wave through Web Audio.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/machine/speaker.h"

namespace platform::present {

inline constexpr int k_sample_rate = 44100;
inline constexpr int16_t k_amplitude = 6554;  // 20% of full scale: the speaker was never loud
// Above this the real speaker's cone could not follow; rendering it would only alias.
inline constexpr double k_highest_audible_hz = 20000.0;

// The square wave synthesiser (no SDL here). Sample i stands for emulated time i / 44100 s.
struct SquareWave {
  std::deque<ToneChange> pending;  // changes not yet rendered, oldest first
  double frequency_hz = 0.0;       // what sounds at the next sample
  double phase = 0.0;              // 0..1 through one period; the first half is high
  uint64_t next_sample = 0;        // index of the next sample to render
};

// The index of the first sample at or after emulated time t.
uint64_t sample_at(uint64_t t_ns);

// Starts the wave at emulated time t: nothing is rendered for the time before it.
void start_wave(SquareWave& wave, uint64_t t_ns);
void tone_change(SquareWave& wave, uint64_t t_ns, double frequency_hz);
// Appends the samples from where the wave stopped up to emulated time until_ns to out; answers
// true when every appended sample is silent.
bool render_until(SquareWave& wave, uint64_t until_ns, std::vector<int16_t>& out);

}  // namespace platform::present
