// The speaker's record of a run: the change log as text, and the sound rendered into a WAV file.
#include "platform/host/audio_out.h"

#include <cstdio>
#include <fstream>

namespace platform {

namespace {
constexpr int16_t k_amplitude = 8000;  // a quarter of full scale: loud enough, never clipping

void put_u16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put_u32(std::string& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}
}  // namespace

std::string audio_log_text(std::span<const ToneChange> changes) {
  std::string out;
  char line[64];
  for (const ToneChange& c : changes) {
    std::snprintf(line, sizeof line, "%.3f %.2f\n", static_cast<double>(c.time_ns) / 1e6, c.frequency_hz);
    out += line;
  }
  return out;
}

bool write_audio_log(const std::string& path, std::span<const ToneChange> changes) {
  return write_file(path, audio_log_text(changes));
}

std::vector<int16_t> render_square_wave(std::span<const ToneChange> changes, uint64_t end_ns) {
  uint64_t count = end_ns * k_wav_sample_rate / 1000000000ULL;
  std::vector<int16_t> samples(count, 0);
  size_t next = 0;
  double frequency = 0.0;
  double phase = 0.0;  // in periods, kept continuous across changes of frequency
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t t_ns = i * 1000000000ULL / k_wav_sample_rate;
    while (next < changes.size() && changes[next].time_ns <= t_ns) frequency = changes[next++].frequency_hz;
    if (frequency <= 0.0) continue;
    samples[i] = phase < 0.5 ? k_amplitude : static_cast<int16_t>(-k_amplitude);
    phase += frequency / k_wav_sample_rate;
    phase -= static_cast<double>(static_cast<uint64_t>(phase));
  }
  return samples;
}

bool write_wav(const std::string& path, std::span<const ToneChange> changes, uint64_t end_ns) {
  std::vector<int16_t> samples = render_square_wave(changes, end_ns);
  uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + data_bytes);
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
  for (int16_t s : samples) put_u16(out, static_cast<uint16_t>(s));
  return write_file(path, out);
}

}  // namespace platform
