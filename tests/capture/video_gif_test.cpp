// The GIF video read back with giflib: frames only of what changed (colour changes included),
// never more than 30 a second, delays that add up to the recording's length.
#include "platform/capture/video_gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t k_ms = 1000000;

struct Frame {
  int left, top, width, height;
  int delay_cs;
  bool own_palette;
};

std::vector<Frame> read_frames(const fs::path& p) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(p.string().c_str(), &error);
  EXPECT_NE(gif, nullptr);
  if (gif == nullptr) return {};
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, 640);
  EXPECT_EQ(gif->SHeight, 480);
  std::vector<Frame> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    frames.push_back({d.Left, d.Top, d.Width, d.Height, gcb.DelayTime, d.ColorMap != nullptr});
  }
  DGifCloseFile(gif, &error);
  return frames;
}

class VideoGif : public ::testing::Test {
 protected:
  void SetUp() override {
    // One of its own for each process and test: ctest runs the tests side by side.
    path_ = fs::temp_directory_path() / ("quorlith_video_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gif");
    g_ = std::make_unique<GraphicsState>();
  }
  void TearDown() override { fs::remove(path_); }

  void paint(int x1, int y1, int x2, int y2, uint8_t index) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) g_->fb.row(y)[x] = index;
    }
    ++g_->frame_generation;
  }

  fs::path path_;
  std::unique_ptr<GraphicsState> g_;  // large: the framebuffer lives in it
};

TEST_F(VideoGif, frames_cover_what_changed_in_index_or_colour_and_start_when_they_may) {
  GifRecorder gif;
  std::string error;
  paint(0, 0, 639, 479, 1);
  paint(100, 100, 101, 101, 3);  // the only pixels of colour 3
  ASSERT_TRUE(gif.open(path_.string(), *g_, 0, error)) << error;
  paint(10, 20, 19, 24, 5);
  gif.observe(*g_, 10 * k_ms);  // too soon after the first frame: waits
  gif.observe(*g_, 200 * k_ms);  // e.g. after a wait for a key: shown from when it was due
  g_->palette[3] = 0x3F0000;
  ++g_->palette_generation;
  gif.observe(*g_, 400 * k_ms);
  ++g_->frame_generation;  // nothing new to see: no frame
  gif.observe(*g_, 600 * k_ms);
  paint(600, 470, 639, 479, 2);  // changed just before the end: still in the file
  ASSERT_TRUE(gif.finish(*g_, 1000 * k_ms, error)) << error;
  EXPECT_EQ(gif.frames(), 4);

  std::vector<Frame> frames = read_frames(path_);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].width, 640);
  EXPECT_EQ(frames[0].height, 480);
  EXPECT_EQ(frames[0].delay_cs, 3);  // the second frame comes at 1/30 s
  EXPECT_EQ((std::vector<int>{frames[1].left, frames[1].top, frames[1].width, frames[1].height}),
            (std::vector<int>{10, 20, 10, 5}));
  EXPECT_FALSE(frames[1].own_palette);
  EXPECT_EQ(frames[1].delay_cs, 40 - 3);
  // The colour of index 3 changed: just its two by two pixels, with their own colours.
  EXPECT_EQ((std::vector<int>{frames[2].left, frames[2].top, frames[2].width, frames[2].height}),
            (std::vector<int>{100, 100, 2, 2}));
  EXPECT_TRUE(frames[2].own_palette);
  EXPECT_EQ((std::vector<int>{frames[3].left, frames[3].top, frames[3].width, frames[3].height}),
            (std::vector<int>{600, 470, 40, 10}));
  int total = 0;
  for (const Frame& f : frames) total += f.delay_cs;
  // The last frame came at the very end: it is shown for the shortest delay viewers honour.
  EXPECT_EQ(frames[3].delay_cs, 2);
  EXPECT_EQ(total, 100 + 2);
}

TEST_F(VideoGif, a_screen_that_changes_every_millisecond_gives_thirty_frames_a_second) {
  GifRecorder gif;
  std::string error;
  ASSERT_TRUE(gif.open(path_.string(), *g_, 0, error)) << error;
  for (uint64_t t = 1; t <= 2000; ++t) {
    paint(static_cast<int>(t % 640), 0, static_cast<int>(t % 640), 0, static_cast<uint8_t>(1 + t % 15));
    gif.observe(*g_, t * k_ms);
  }
  ASSERT_TRUE(gif.finish(*g_, 2000 * k_ms, error)) << error;
  std::vector<Frame> frames = read_frames(path_);
  EXPECT_GE(frames.size(), 59u);
  EXPECT_LE(frames.size(), 61u);
  int total = 0;
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    total += frames[i].delay_cs;
    EXPECT_GE(frames[i].delay_cs, 3);
  }
  EXPECT_EQ(total, 200);
}

TEST_F(VideoGif, a_file_that_cannot_be_made_is_refused_with_the_reason) {
  GifRecorder gif;
  std::string error;
  EXPECT_FALSE(gif.open((fs::temp_directory_path() / "no_such_dir_quorlith" / "x.gif").string(), *g_, 0, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(gif.recording());
}

}  // namespace
}  // namespace platform
