// The square wave synthesiser: the speaker's tone changes turned into 44100 Hz samples.
#include "platform/present/square_wave.h"

#include <algorithm>

namespace platform::present {

uint64_t sample_at(uint64_t t_ns) {
  // ceil(t * 44100 / 1e9) without overflow: 44100 / 1e9 = 441 / 1e7.
  constexpr uint64_t k_den = 10000000;
  uint64_t whole = t_ns / k_den * 441;
  uint64_t part = (t_ns % k_den) * 441;
  return whole + (part + k_den - 1) / k_den;
}

void start_wave(SquareWave& wave, uint64_t t_ns) {
  wave = SquareWave{};
  wave.next_sample = sample_at(t_ns);
}

void tone_change(SquareWave& wave, uint64_t t_ns, double frequency_hz) {
  wave.pending.push_back({t_ns, frequency_hz});
}

bool render_until(SquareWave& wave, uint64_t until_ns, std::vector<int16_t>& out) {
  uint64_t end = sample_at(until_ns);
  bool silent = true;
  for (uint64_t i = wave.next_sample; i < end; ++i) {
    // A change takes effect from the first sample at or after its time.
    while (!wave.pending.empty() && sample_at(wave.pending.front().time_ns) <= i) {
      wave.frequency_hz = wave.pending.front().frequency_hz;
      wave.pending.pop_front();
    }
    double f = wave.frequency_hz;
    int16_t value = 0;
    if (f > 0.0 && f <= k_highest_audible_hz) {
      value = wave.phase < 0.5 ? k_amplitude : static_cast<int16_t>(-k_amplitude);
      wave.phase += f / k_sample_rate;
      wave.phase -= static_cast<double>(static_cast<uint64_t>(wave.phase));
      silent = false;
    }
    out.push_back(value);
  }
  wave.next_sample = std::max(wave.next_sample, end);
  return silent;
}

}  // namespace platform::present
