// The speaker's square wave: sample timing from emulated time, pitch, silence and chunking.
#include <gtest/gtest.h>

#include <vector>

#include "platform/present/square_wave.h"

namespace platform::present {
namespace {

// Queues tone changes at emulated times, renders them as 16-bit samples at 44100 a second and
// checks the samples. render_until continues from where the last call stopped and adds to the
// vector it is given. It returns true when the stretch just rendered held no sound.
constexpr uint64_t k_ms = 1000000;

int count_nonzero(const std::vector<int16_t>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from; i < to; ++i) n += s[i] != 0;
  return n;
}

TEST(SquareWave, sample_index_is_the_first_sample_at_or_after_a_time_and_never_overflows) {
  EXPECT_EQ(sample_at(0), 0u);
  // Times round up: 1 ns is a tiny part of a sample, so the first sample not before it is number
  // 1.
  EXPECT_EQ(sample_at(1), 1u);
  EXPECT_EQ(sample_at(1000000000ULL), 44100u);
  EXPECT_EQ(sample_at(10 * k_ms), 441u);
  EXPECT_EQ(sample_at(36000ULL * 1000000000ULL), 36000ULL * 44100ULL);  // ten hours
}

TEST(SquareWave, a_tone_is_a_square_wave_of_its_frequency_at_a_fifth_of_full_scale) {
  SquareWave w;
  tone_change(w, 0, 441.0);  // a period of exactly 100 samples
  std::vector<int16_t> s;
  EXPECT_FALSE(render_until(w, 1000 * k_ms, s));
  ASSERT_EQ(s.size(), 44100u);
  for (size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(s[i], (i % 100) < 50 ? k_amplitude : -k_amplitude) << i;
  }
  int rising = 0;
  for (size_t i = 1; i < s.size(); ++i) rising += s[i - 1] < 0 && s[i] > 0;
  // 441 periods fit in the second, but the first starts high at sample 0 and has no rising edge
  // before it.
  EXPECT_NEAR(rising, 440, 1);
}

TEST(SquareWave, tones_start_and_stop_at_their_emulated_times) {
  SquareWave w;
  tone_change(w, 10 * k_ms, 1000.0);
  tone_change(w, 65 * k_ms, 0.0);  // one timer tick or so of sound
  std::vector<int16_t> s;
  EXPECT_FALSE(render_until(w, 100 * k_ms, s));
  ASSERT_EQ(s.size(), 4410u);
  EXPECT_EQ(count_nonzero(s, 0, 441), 0);
  EXPECT_NE(s[441], 0);
  // 65 ms falls at sample 2866.5, so sound fills samples 441 to 2866, with no zero among them.
  EXPECT_EQ(count_nonzero(s, 441, sample_at(65 * k_ms)), static_cast<int>(sample_at(65 * k_ms) - 441));
  EXPECT_EQ(count_nonzero(s, sample_at(65 * k_ms), s.size()), 0);

  std::vector<int16_t> after;
  EXPECT_TRUE(render_until(w, 200 * k_ms, after));
  // Silence is still written out as samples, 4410 for 100 ms.
  EXPECT_EQ(after.size(), 4410u);
}

TEST(SquareWave, rendering_in_pieces_gives_the_same_samples_as_at_once) {
  auto make = [] {
    SquareWave w;
    tone_change(w, 3 * k_ms, 660.31);
    tone_change(w, 7 * k_ms, 1234.5);
    tone_change(w, 17 * k_ms, 0.0);
    tone_change(w, 19 * k_ms, 50.0);
    return w;
  };
  SquareWave once = make(), pieces = make();
  std::vector<int16_t> a, b;
  render_until(once, 30 * k_ms, a);
  // The cuts fall just after a tone starts, in the middle of tones, and twice at the same time,
  // which must add nothing. The wave's phase has to carry over from piece to piece for the samples
  // to match.
  for (uint64_t t : {1 * k_ms, 3 * k_ms + 1, 8 * k_ms, 8 * k_ms, 29 * k_ms, 30 * k_ms}) render_until(pieces, t, b);
  EXPECT_EQ(a, b);
}

TEST(SquareWave, inaudible_frequencies_are_silent_and_a_started_wave_skips_the_past) {
  SquareWave w;
  // This is far above half the sample rate, so it cannot be rendered as a tone and counts as
  // silence.
  tone_change(w, 0, 1193180.0);  // divisor 1
  std::vector<int16_t> s;
  EXPECT_TRUE(render_until(w, 5 * k_ms, s));

  SquareWave late;
  // Without this the first second would be rendered too, giving 44541 samples instead of 441.
  start_wave(late, 1000 * k_ms);
  tone_change(late, 1000 * k_ms, 500.0);
  std::vector<int16_t> t;
  EXPECT_FALSE(render_until(late, 1010 * k_ms, t));
  EXPECT_EQ(t.size(), 441u);
  std::vector<int16_t> none;
  render_until(late, 500 * k_ms, none);  // time never runs backwards
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace platform::present
