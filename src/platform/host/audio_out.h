// The speaker's record of a run: a text log of its changes and a WAV rendering of its sound,
// both written as the changes come, so a run of any length needs no more memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/host/output_file.h"
#include "platform/machine/speaker.h"

namespace platform {

inline constexpr int k_wav_sample_rate = 44100;
// A WAV file counts its bytes in 32 bits: 16-bit mono samples fill it after about 13.5 hours.
inline constexpr uint64_t k_wav_max_samples = (0xFFFFFFFFULL - 36) / 2;

// One line of the audio log: emulated milliseconds (three decimals), a space, Hz (two decimals).
std::string audio_log_line(const ToneChange& change);
std::string audio_log_text(std::span<const ToneChange> changes);

// Samples whose time (i / k_wav_sample_rate s, in whole nanoseconds) comes before t_ns: where a
// change at t_ns takes effect.
uint64_t samples_before(uint64_t t_ns);
// The samples of a recording that ends at end_ns.
uint64_t samples_until(uint64_t end_ns);

// The speaker's square wave, 16-bit mono at k_wav_sample_rate, rendered in order: sample i
// sounds the last change at or before its time.
class SquareWave {
 public:
  // Fills `out` with the next samples up to (not including) sample `end`; answers how many
  // (fewer than out holds when `end` is reached).
  std::size_t render(uint64_t end, std::span<int16_t> out);
  void change(double frequency_hz) { frequency_ = frequency_hz; }
  uint64_t samples_done() const { return next_; }

 private:
  uint64_t next_ = 0;
  double frequency_ = 0.0;
  double phase_ = 0.0;  // in periods, kept continuous across changes of frequency
};

// The whole wave from time 0 to end_ns in memory (for tests and short runs).
std::vector<int16_t> render_square_wave(std::span<const ToneChange> changes, uint64_t end_ns);

// The run's audio outputs (--audio-log, --audio-out): each change goes to the log at once and
// the wave is rendered up to it, into files that are put in place when the run ends.
class AudioRecorder {
 public:
  // An empty path asks for no such output.
  AudioRecorder(const std::string& log_path, const std::string& wav_path);
  ~AudioRecorder();

  void hear(const ToneChange& change);
  // The run ended at end_ns: renders the rest, completes the files, answers what became of them.
  void finish(uint64_t end_ns, WriteResult& log, WriteResult& wav);

 private:
  void render_wav(uint64_t end);  // up to (not including) sample `end`
  std::unique_ptr<OutputFile> log_, wav_;
  SquareWave wave_;
};

// Writes a whole WAV file of the wave (see AudioRecorder for runs).
WriteResult write_wav(const std::string& path, std::span<const ToneChange> changes, uint64_t end_ns);

}  // namespace platform
