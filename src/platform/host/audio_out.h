// The speaker's record of a run: a text log of its changes and a WAV rendering of its sound.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/speaker.h"

namespace platform {

inline constexpr int k_wav_sample_rate = 44100;

// One line a change: emulated milliseconds (three decimals), a space, Hz (two decimals).
std::string audio_log_text(std::span<const ToneChange> changes);
bool write_audio_log(const std::string& path, std::span<const ToneChange> changes);

// The speaker's square wave from time 0 to end_ns, 16-bit mono at k_wav_sample_rate.
std::vector<int16_t> render_square_wave(std::span<const ToneChange> changes, uint64_t end_ns);
bool write_wav(const std::string& path, std::span<const ToneChange> changes, uint64_t end_ns);

}  // namespace platform
