// Rendering the speaker's square wave and queueing it to the SDL audio device.
#include "platform/sdl/audio.h"

#include <SDL.h>

#include <algorithm>

namespace platform::sdl {

namespace {
// How far ahead of the device the queue is kept, so that the device never runs dry between
// two feeds (it takes 512 samples, about 12 ms, at a time).
constexpr uint32_t k_latency_samples = present::k_sample_rate * 60 / 1000;
constexpr uint32_t k_low_water_samples = present::k_sample_rate * 20 / 1000;
// Beyond this the program runs faster than real time (speed max): drop rather than lag.
constexpr uint32_t k_max_queued_samples = present::k_sample_rate / 2;
constexpr uint32_t k_bytes_per_sample = sizeof(int16_t);
constexpr uint64_t k_drain_limit_ms = 1000;
// How long after a sound silence is still queued behind it.
constexpr uint64_t k_queued_silence_ns = 250000000;

#if defined(__linux__)
// ALSA prints its failures to stderr by itself (no sound card is a normal case here: a server,
// a container, Xvfb). SDL loads the library on demand; silence it first, through the same loader.
extern "C" void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void quieten_alsa() {
  void* library = SDL_LoadObject("libasound.so.2");
  if (library == nullptr) return;
  using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  auto set_handler = reinterpret_cast<SetHandler>(SDL_LoadFunction(library, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(ignore_alsa_error);
  // The library stays loaded, so that the handler stays in place for SDL's use of it.
}
#else
void quieten_alsa() {}
#endif

// The device, opened and playing, or 0 for none. On the opener's thread.
uint32_t open_device() {
  quieten_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want{};
  want.freq = present::k_sample_rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  uint32_t device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  SDL_PauseAudioDevice(device, 0);
  return device;
}

// SDL's thread for the device takes the device's lock for every buffer it plays, silence too
// (86 times a second); holding the lock while nothing sounds or is queued keeps it asleep, so
// that a quiet window is quiet. The device runs dry meanwhile, which it does after every sound.
void hold_device(Audio& a) {
  if (a.held || a.device == 0) return;
  SDL_LockAudioDevice(a.device);
  a.held = true;
}

void release_device(Audio& a) {
  if (!a.held) return;
  SDL_UnlockAudioDevice(a.device);
  a.held = false;
}

// Joins the opener and takes its result.
void take_opening(Audio& a) {
  a.opener.join();
  a.device = a.opened_device;
  if (a.device == 0) {
    // No device: silence, and nothing more to keep.
    a.listening = false;
    a.wave.pending.clear();
  }
}

// Takes the opener's result once it has finished; answers whether the device is open.
bool collect_opening(Audio& a) {
  if (a.opener.joinable() && a.opened.load(std::memory_order_acquire)) take_opening(a);
  return a.device != 0;
}
}  // namespace

void open_audio(Audio& a, uint64_t now_ns) {
  if (a.tried) return;
  a.tried = true;
  a.listening = true;
  present::start_wave(a.wave, now_ns);
  a.opener = std::thread([&a] {
    a.opened_device = open_device();
    a.opened.store(true, std::memory_order_release);
  });
}

void finish_opening_audio(Audio& a) {
  if (a.opener.joinable()) take_opening(a);
}

void close_audio(Audio& a) {
  finish_opening_audio(a);
  if (a.device == 0) return;
  release_device(a);
  // Let the last sound (the quit siren) play out; a device that has stalled is not waited for.
  uint64_t deadline = SDL_GetTicks64() + k_drain_limit_ms;
  while (SDL_GetQueuedAudioSize(a.device) > 0 && SDL_GetTicks64() < deadline) SDL_Delay(5);
  SDL_CloseAudioDevice(a.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  a.device = 0;
  a.listening = false;
}

void audio_tone_change(Audio& a, uint64_t t_ns, double frequency_hz) {
  if (a.listening) present::tone_change(a.wave, t_ns, frequency_hz);
}

bool audio_sounding(const Audio& a) {
  if (!a.listening) return false;
  if (!a.wave.pending.empty() || a.wave.frequency_hz > 0.0) return true;
  // Still playing out what is queued: soon to be held.
  return a.device != 0 && !a.held && SDL_GetQueuedAudioSize(a.device) > 0;
}

void feed_audio(Audio& a, uint64_t now_ns) {
  if (!collect_opening(a)) return;
  a.buffer.clear();
  bool silent = present::render_until(a.wave, now_ns, a.buffer);
  if (a.buffer.empty()) return;
  uint32_t queued = SDL_GetQueuedAudioSize(a.device) / k_bytes_per_sample;
  // Silence after the last sound needs no samples: the device plays silence when dry, and SDL's
  // thread for it is held meanwhile. Silence is queued only for a short while after a sound (so
  // that a chirp soon after keeps its place); after that what is queued plays out, else silence
  // fed as time passes would keep the queue from ever running dry, and the thread awake.
  if (!silent) {
    a.silent_since_ns = 0;
  } else if (a.silent_since_ns == 0) {
    a.silent_since_ns = now_ns;
  }
  if (silent && (queued == 0 || now_ns - a.silent_since_ns >= k_queued_silence_ns)) {
    if (queued == 0) hold_device(a);
    return;
  }
  release_device(a);
  if (queued + a.buffer.size() > k_max_queued_samples) return;
  if (queued < k_low_water_samples && !silent) {
    // Starting (or after running dry): lead by the latency so the tone plays without gaps.
    a.buffer.insert(a.buffer.begin(), k_latency_samples - queued, int16_t{0});
  }
  SDL_QueueAudio(a.device, a.buffer.data(), static_cast<uint32_t>(a.buffer.size() * k_bytes_per_sample));
}

}  // namespace platform::sdl
