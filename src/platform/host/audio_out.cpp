// The speaker's record of a run: the change log as text, and the sound rendered into a WAV file,
// both streamed as the run goes.
#include "platform/host/audio_out.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace platform {

namespace {
constexpr int16_t k_amplitude = 8000;  // a quarter of full scale: loud enough, never clipping
constexpr uint64_t k_ns_per_s = 1000000000ULL;
constexpr std::size_t k_chunk_samples = 8192;

void put_u16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put_u32(std::string& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

// The header of a 16-bit mono PCM file of `samples` samples.
std::string wav_header(uint64_t samples) {
  uint32_t data_bytes = static_cast<uint32_t>(std::min(samples, k_wav_max_samples) * 2);
  std::string out;
  out += "RIFF";
  put_u32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);                      // size of the fmt chunk
  put_u16(out, 1);                       // PCM
  put_u16(out, 1);                       // mono
  put_u32(out, k_wav_sample_rate);
  put_u32(out, k_wav_sample_rate * 2);   // bytes a second
  put_u16(out, 2);                       // bytes a frame
  put_u16(out, 16);                      // bits a sample
  out += "data";
  put_u32(out, data_bytes);
  return out;
}

}  // namespace

// Whole seconds and the rest apart, so that no time up to the clock's end overflows.
uint64_t samples_before(uint64_t t_ns) {
  uint64_t rest = (t_ns % k_ns_per_s) * k_wav_sample_rate;
  return t_ns / k_ns_per_s * k_wav_sample_rate + (rest + k_ns_per_s - 1) / k_ns_per_s;
}

uint64_t samples_until(uint64_t end_ns) {
  return end_ns / k_ns_per_s * k_wav_sample_rate + (end_ns % k_ns_per_s) * k_wav_sample_rate / k_ns_per_s;
}

std::string audio_log_line(const ToneChange& c) {
  char line[64];
  std::snprintf(line, sizeof line, "%.3f %.2f\n", static_cast<double>(c.time_ns) / 1e6, c.frequency_hz);
  return line;
}

std::string audio_log_text(std::span<const ToneChange> changes) {
  std::string out;
  for (const ToneChange& c : changes) out += audio_log_line(c);
  return out;
}

std::size_t SquareWave::render(uint64_t end, std::span<int16_t> out) {
  std::size_t n = 0;
  end = std::min(end, k_wav_max_samples + 1);  // one past what a file holds tells that it is full
  while (n < out.size() && next_ < end) {
    int16_t s = 0;
    if (frequency_ > 0.0) {
      s = phase_ < 0.5 ? k_amplitude : static_cast<int16_t>(-k_amplitude);
      phase_ += frequency_ / k_wav_sample_rate;
      phase_ -= static_cast<double>(static_cast<uint64_t>(phase_));
    }
    out[n++] = s;
    ++next_;
  }
  return n;
}

std::vector<int16_t> render_square_wave(std::span<const ToneChange> changes, uint64_t end_ns) {
  SquareWave wave;
  std::vector<int16_t> samples;
  std::array<int16_t, k_chunk_samples> chunk;
  const uint64_t count = samples_until(end_ns);
  auto render_until = [&](uint64_t end) {
    while (std::size_t n = wave.render(std::min(end, count), chunk)) {
      samples.insert(samples.end(), chunk.begin(), chunk.begin() + n);
    }
  };
  for (const ToneChange& c : changes) {
    render_until(samples_before(c.time_ns));
    wave.change(c.frequency_hz);
  }
  render_until(count);
  return samples;
}

AudioRecorder::AudioRecorder(const std::string& log_path, const std::string& wav_path) {
  if (!log_path.empty()) log_ = std::make_unique<OutputFile>(log_path);
  if (!wav_path.empty()) {
    wav_ = std::make_unique<OutputFile>(wav_path);
    wav_->write(wav_header(0));  // the sizes are filled in at the end
  }
}

AudioRecorder::~AudioRecorder() = default;

void AudioRecorder::render_wav(uint64_t end) {
  if (!wav_ || !wav_->ok()) return;
  std::array<int16_t, k_chunk_samples> chunk;
  std::array<unsigned char, 2 * k_chunk_samples> bytes;
  while (std::size_t n = wave_.render(end, chunk)) {
    for (std::size_t i = 0; i < n; ++i) {
      uint16_t u = static_cast<uint16_t>(chunk[i]);
      bytes[2 * i] = static_cast<unsigned char>(u & 0xFF);  // little-endian
      bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    if (!wav_->write(bytes.data(), 2 * n)) return;
  }
  if (wave_.samples_done() > k_wav_max_samples) {
    wav_->fail("the run is longer than a WAV file can hold (about 13.5 hours)");
  }
}

void AudioRecorder::hear(const ToneChange& change) {
  if (log_) log_->write(audio_log_line(change));
  render_wav(samples_before(change.time_ns));
  wave_.change(change.frequency_hz);
}

void AudioRecorder::finish(uint64_t end_ns, WriteResult& log, WriteResult& wav) {
  if (log_) log = log_->commit();
  if (wav_) {
    render_wav(samples_until(end_ns));
    std::string header = wav_header(wave_.samples_done());
    wav_->write_at(0, header.data(), header.size());
    wav = wav_->commit();
  }
}

WriteResult write_wav(const std::string& path, std::span<const ToneChange> changes, uint64_t end_ns) {
  AudioRecorder recorder("", path);
  for (const ToneChange& c : changes) {
    if (c.time_ns <= end_ns) recorder.hear(c);
  }
  WriteResult log, wav;
  recorder.finish(end_ns, log, wav);
  return wav;
}

}  // namespace platform
