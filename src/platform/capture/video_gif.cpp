// The GIF video: frames cover only what changed on the screen (in colour, not just in index), so
// a title sweep or a palette step costs little; a frame whose colours differ from the file's
// first palette carries its own.
#include "platform/capture/video_gif.h"

#include <gif_lib.h>

#include <algorithm>

#include "platform/graphics/present.h"
#include "platform/host/output_file.h"

namespace platform {

namespace {

constexpr int k_width = k_screen_width, k_height = k_screen_height;

// A GIF colour map of the 16 colours (the caller frees it).
ColorMapObject* color_map(const std::array<uint32_t, 16>& colors) {
  GifColorType entries[16];
  for (size_t i = 0; i < 16; ++i) {
    entries[i].Red = static_cast<GifByteType>(colors[i] >> 16);
    entries[i].Green = static_cast<GifByteType>(colors[i] >> 8);
    entries[i].Blue = static_cast<GifByteType>(colors[i]);
  }
  return GifMakeMapObject(16, entries);
}

// Centiseconds from the start, rounded: delays add up to the true length, with no drift.
int64_t centiseconds(uint64_t ns) { return static_cast<int64_t>((ns + 5000000) / 10000000); }

}  // namespace

std::array<uint32_t, 16> shown_colors(const std::array<uint32_t, 16>& palette) {
  std::array<uint32_t, 16> out{};
  for (size_t i = 0; i < 16; ++i) out[i] = palette_to_argb(palette[i]) & 0xFFFFFF;
  return out;
}

// ---- the file -----------------------------------------------------------------------------------

GifWriter::~GifWriter() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifWriter::fail(const std::string& why) {
  if (error_.empty()) error_ = why;
}

namespace {

// giflib's output through an OutputFile.
int write_to_output(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* out = static_cast<OutputFile*>(gif->UserData);
  return size > 0 && out->write(bytes, static_cast<size_t>(size)) ? size : 0;
}

}  // namespace

bool GifWriter::open(const std::string& path, int width, int height, const std::array<uint32_t, 16>& colors,
                     uint64_t t_ns, std::string& error) {
  int code = 0;
  gif_ = EGifOpenFileName(path.c_str(), false, &code);
  if (gif_ == nullptr) {
    error = GifErrorString(code);
    return false;
  }
  return start(width, height, colors, t_ns, error);
}

bool GifWriter::open(OutputFile& out, int width, int height, const std::array<uint32_t, 16>& colors, uint64_t t_ns,
                     std::string& error) {
  int code = 0;
  gif_ = EGifOpen(&out, write_to_output, &code);
  if (gif_ == nullptr) {
    error = GifErrorString(code);
    return false;
  }
  return start(width, height, colors, t_ns, error);
}

bool GifWriter::start(int width, int height, const std::array<uint32_t, 16>& colors, uint64_t t_ns,
                      std::string& error) {
  EGifSetGifVersion(gif_, true);
  global_palette_ = colors;
  ColorMapObject* map = color_map(global_palette_);
  const bool described = map != nullptr && EGifPutScreenDesc(gif_, width, height, 6, 0, map) == GIF_OK;
  if (map != nullptr) GifFreeMapObject(map);
  // Shown over and over, as animations on the web are.
  const uint8_t loop[3] = {1, 0, 0};
  const bool looped = described && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
                      EGifPutExtensionBlock(gif_, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
  if (!looped) {
    error = GifErrorString(gif_->Error);
    EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    return false;
  }
  width_ = width;
  height_ = height;
  start_ns_ = t_ns;
  frames_ = 0;
  pending_ = Frame{};
  error_.clear();
  // The first frame is the whole picture.
  shown_.assign(static_cast<size_t>(width) * height, 0xFF);
  shown_palette_.fill(0xFFFFFFFF);
  return true;
}

void GifWriter::add(const uint8_t* pixels, const std::array<uint32_t, 16>& colors, uint64_t t_ns) {
  if (gif_ == nullptr) return;
  // The smallest rectangle outside which every pixel shows the colour it showed.
  int left = width_, right = -1, top = height_, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * width_;
    const uint8_t* was = shown_.data() + static_cast<size_t>(y) * width_;
    int first = -1, last = -1;
    for (int x = 0; x < width_; ++x) {
      const uint8_t i = row[x] & 15;
      if (was[x] != 0xFF && colors[i] == shown_palette_[was[x]]) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return;  // nothing new to see
  if (frames_ > 0 && !write_frame(pending_, t_ns)) fail(GifErrorString(gif_->Error));
  Frame& f = pending_;
  f.t_ns = t_ns;
  f.left = left;
  f.top = top;
  f.width = right - left + 1;
  f.height = bottom - top + 1;
  f.pixels.resize(static_cast<size_t>(f.width) * f.height);
  f.palette = colors;
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(top + y) * width_ + left;
    uint8_t* out = f.pixels.data() + static_cast<size_t>(y) * f.width;
    for (int x = 0; x < f.width; ++x) out[x] = row[x] & 15;
  }
  for (size_t i = 0; i < shown_.size(); ++i) shown_[i] = pixels[i] & 15;
  shown_palette_ = colors;
  ++frames_;
}

bool GifWriter::write_frame(const Frame& f, uint64_t until_ns) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  const int64_t delay = centiseconds(until_ns - start_ns_) - centiseconds(f.t_ns - start_ns_);
  gcb.DelayTime = static_cast<int>(std::clamp<int64_t>(delay, 2, 65535));
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&gcb, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) return false;
  ColorMapObject* map = f.palette == global_palette_ ? nullptr : color_map(f.palette);
  // giflib keeps a copy of the last frame's own colour map and, given none for this frame, drops
  // it without freeing it: free it here.
  if (map == nullptr && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const bool described = EGifPutImageDesc(gif_, f.left, f.top, f.width, f.height, false, map) == GIF_OK;
  if (map != nullptr) GifFreeMapObject(map);
  if (!described) return false;
  std::vector<GifPixelType> line(static_cast<size_t>(f.width));
  for (int y = 0; y < f.height; ++y) {
    std::copy_n(f.pixels.data() + static_cast<size_t>(y) * f.width, f.width, line.data());
    if (EGifPutLine(gif_, line.data(), f.width) != GIF_OK) return false;
  }
  return true;
}

bool GifWriter::finish(uint64_t end_ns, std::string& error) {
  if (gif_ == nullptr) {
    error = "no video is being recorded";
    return false;
  }
  if (frames_ > 0 && !write_frame(pending_, std::max(end_ns, pending_.t_ns))) fail(GifErrorString(gif_->Error));
  int code = 0;
  if (EGifCloseFile(gif_, &code) != GIF_OK) fail(GifErrorString(code));
  gif_ = nullptr;
  shown_.clear();
  shown_.shrink_to_fit();
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  return true;
}

// ---- the screen ---------------------------------------------------------------------------------

bool GifRecorder::open(const std::string& path, const GraphicsState& g, uint64_t t_ns, std::string& error) {
  if (!gif_.open(path, k_width, k_height, shown_colors(g.palette), t_ns, error)) return false;
  change_seen_ = false;
  take_frame(g, t_ns);
  return true;
}

void GifRecorder::observe(const GraphicsState& g, uint64_t t_ns) {
  if (!gif_.writing()) return;
  if (g.frame_generation == frame_generation_ && g.palette_generation == palette_generation_) return;
  if (!change_seen_) {
    change_seen_ = true;
    changed_since_ = t_ns;
  }
  const uint64_t due = gif_.last_frame_ns() + k_video_frame_interval_ns;
  if (t_ns < due) return;
  // The screen cannot change while the program waits for a key, so a change seen before a wait
  // is shown from when it could first be, not from when the wait ended.
  take_frame(g, std::max(due, changed_since_));
}

void GifRecorder::take_frame(const GraphicsState& g, uint64_t t_ns) {
  frame_generation_ = g.frame_generation;
  palette_generation_ = g.palette_generation;
  change_seen_ = false;
  screen_.resize(static_cast<size_t>(k_width) * k_height);
  for (int y = 0; y < k_height; ++y) std::copy_n(g.fb.row(y), k_width, screen_.data() + static_cast<size_t>(y) * k_width);
  gif_.add(screen_.data(), shown_colors(g.palette), t_ns);
}

bool GifRecorder::finish(const GraphicsState& g, uint64_t end_ns, std::string& error) {
  if (!gif_.writing()) {
    error = "no video is being recorded";
    return false;
  }
  if (g.frame_generation != frame_generation_ || g.palette_generation != palette_generation_) {
    const uint64_t due = gif_.last_frame_ns() + k_video_frame_interval_ns;
    const uint64_t seen = change_seen_ ? changed_since_ : end_ns;
    take_frame(g, std::min(end_ns, std::max(due, seen)));
  }
  const bool ok = gif_.finish(end_ns, error);
  screen_.clear();
  screen_.shrink_to_fit();
  return ok;
}

}  // namespace platform
