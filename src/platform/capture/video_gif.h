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

class OutputFile;

// Frames come at least this far apart in emulated time.
inline constexpr uint64_t k_video_frame_interval_ns = 1000000000ULL / 30;

// The colours the screen shows for a VGA palette: 0x00RRGGBB, 8 bits a channel.
std::array<uint32_t, 16> shown_colors(const std::array<uint32_t, 16>& palette);

// An animated GIF that loops, of pictures of one size in 16 colours, each shown from its time
// until the next one's. A picture covers only the rectangle whose colours changed, and carries
// its own colour map when its colours are not the file's first.
class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Starts the file at path; times are counted from t_ns. False with the reason.
  bool open(const std::string& path, int width, int height, const std::array<uint32_t, 16>& colors, uint64_t t_ns,
            std::string& error);
  // The same into `out`, which the caller commits after finish.
  bool open(OutputFile& out, int width, int height, const std::array<uint32_t, 16>& colors, uint64_t t_ns,
            std::string& error);
  // The picture from t_ns on: rows of `width` palette indices (only the low 4 bits count) and the
  // colours they show. One that shows nothing new is no frame.
  void add(const uint8_t* pixels, const std::array<uint32_t, 16>& colors, uint64_t t_ns);
  // Writes the last frame, shown until end_ns, and closes the file; false with the reason.
  bool finish(uint64_t end_ns, std::string& error);

  bool writing() const { return gif_ != nullptr; }
  int frames() const { return frames_; }
  // When the frame waiting for the next one began.
  uint64_t last_frame_ns() const { return pending_.t_ns; }

 private:
  // A frame is written once the next one comes, which gives its delay.
  struct Frame {
    uint64_t t_ns = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;             // rows of width
    std::array<uint32_t, 16> palette{};
  };

  bool start(int width, int height, const std::array<uint32_t, 16>& colors, uint64_t t_ns, std::string& error);
  bool write_frame(const Frame& f, uint64_t until_ns);
  void fail(const std::string& why);

  GifFileType* gif_ = nullptr;
  int width_ = 0, height_ = 0;
  uint64_t start_ns_ = 0;
  std::vector<uint8_t> shown_;              // the picture as the file shows it so far
  std::array<uint32_t, 16> shown_palette_{};
  std::array<uint32_t, 16> global_palette_{};
  Frame pending_;
  int frames_ = 0;
  std::string error_;                       // the first failure, reported at finish
};

// The whole screen as it changes, into a GifWriter.
class GifRecorder {
 public:
  // Starts the file at path with the screen as it is at t_ns; false with the reason.
  bool open(const std::string& path, const GraphicsState& g, uint64_t t_ns, std::string& error);
  // Emulated time has moved on to t_ns: takes a frame when the screen shows something new and a
  // frame interval has passed.
  void observe(const GraphicsState& g, uint64_t t_ns);
  // Takes a change not yet in a frame, writes the last frame, shown until end_ns, and closes the
  // file; false with the reason.
  bool finish(const GraphicsState& g, uint64_t end_ns, std::string& error);

  bool recording() const { return gif_.writing(); }
  int frames() const { return gif_.frames(); }

 private:
  void take_frame(const GraphicsState& g, uint64_t t_ns);

  GifWriter gif_;
  std::vector<uint8_t> screen_;             // the screen's indices, handed to the writer
  uint64_t frame_generation_ = 0, palette_generation_ = 0;
  uint64_t changed_since_ = 0;              // when a change not yet in a frame was first seen
  bool change_seen_ = false;
};

}  // namespace platform
