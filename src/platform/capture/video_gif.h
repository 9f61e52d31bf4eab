// The screen as an animated GIF: one frame per change, at most 30 a second of emulated time, each
// with the live palette, so palette cycling and colour walks show.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/state.h"

struct GifFileType;

namespace platform {

// Frames come at least this far apart in emulated time.
inline constexpr uint64_t k_video_frame_interval_ns = 1000000000ULL / 30;

class GifRecorder {
 public:
  GifRecorder() = default;
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Starts the file at path with the screen as it is at t_ns; false with the reason.
  bool open(const std::string& path, const GraphicsState& g, uint64_t t_ns, std::string& error);
  // Emulated time has moved on to t_ns: takes a frame when the screen shows something new and a
  // frame interval has passed.
  void observe(const GraphicsState& g, uint64_t t_ns);
  // Takes a change not yet in a frame, writes the last frame, shown until end_ns, and closes the
  // file; false with the reason.
  bool finish(const GraphicsState& g, uint64_t end_ns, std::string& error);

  bool recording() const { return gif_ != nullptr; }
  int frames() const { return frames_; }

 private:
  // A frame is written once the next one comes, which gives its delay.
  struct Frame {
    uint64_t t_ns = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;             // rows of width
    std::array<uint32_t, 16> palette{};      // as the DAC shows it: 0x00RRGGBB, 8 bits a channel
  };

  void take_frame(const GraphicsState& g, uint64_t t_ns);
  bool write_frame(const Frame& f, uint64_t until_ns);
  void fail(const std::string& why);

  GifFileType* gif_ = nullptr;
  uint64_t start_ns_ = 0;
  std::vector<uint8_t> shown_;              // the screen as the file shows it so far
  std::array<uint32_t, 16> shown_palette_{};
  std::array<uint32_t, 16> global_palette_{};
  uint64_t frame_generation_ = 0, palette_generation_ = 0;
  uint64_t changed_since_ = 0;              // when a change not yet in a frame was first seen
  bool change_seen_ = false;
  Frame pending_;
  int frames_ = 0;
  std::string error_;                       // the first failure, reported at finish
};

}  // namespace platform
