// Images: size, layout, store and put with every action, and the refusals.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/private/planes.h"
#include "platform/graphics/private/planes_check.h"
#include "support.h"

// The kernels' vector values never cross a call (see planes.h).
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// A kernel named in test output by its name, not its bytes.
namespace platform::planes {
void PrintTo(const RowConversion& kernel, std::ostream* os) { *os << kernel.name; }
}  // namespace platform::planes

namespace gfx_test {
namespace {

using namespace platform;

class Images : public Graphics {
 protected:
  // A 13x7 test pattern of every index at (x0, y0).
  void pattern(int x0, int y0) {
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) g().fb.row(y0 + y)[x0 + x] = static_cast<uint8_t>((x * 3 + y * 5) & 15);
  }
  static uint8_t pattern_at(int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5) & 15); }
};

TEST_F(Images, imagesize_counts_four_planes_of_whole_bytes_a_row) {
  struct Case {
    int16_t x1, y1, x2, y2;
    int32_t bytes;
  } cases[] = {{0, 0, 0, 0, 4 + 4},          {0, 0, 7, 0, 4 + 4},         {0, 0, 8, 0, 4 + 8},
               {10, 20, 0, 0, 4 + 21 * 4 * 2}, {-5, -5, 5, 5, 4 + 11 * 4 * 2}, {0, 0, 639, 479, 4 + 480 * 4 * 80},
               {-32768, -32768, 32767, 32767, INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(_imagesize(c.x1, c.y1, c.x2, c.y2), c.bytes) << c.x2 << "," << c.y2;
}

TEST_F(Images, getimage_stores_header_and_bit_planes) {
  fill_screen(0);
  g().fb.row(0)[0] = 0x5;  // planes 0 and 2
  g().fb.row(0)[9] = 0xA;  // planes 1 and 3, second byte, bit 6
  std::array<std::byte, 4 + 4 * 2> buf{};
  _getimage(0, 0, 9, 0, buf);
  auto b = [&](int i) { return static_cast<int>(buf[i]); };
  EXPECT_EQ(b(0), 10);
  EXPECT_EQ(b(1), 0);
  EXPECT_EQ(b(2), 1);
  EXPECT_EQ(b(3), 0);
  // plane 0, plane 1, plane 2, plane 3: two bytes each
  std::array<int, 8> planes = {0x80, 0x00, 0x00, 0x40, 0x80, 0x00, 0x00, 0x40};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b(4 + i), planes[i]) << i;
}

TEST_F(Images, every_action_combines_image_and_screen) {
  struct Case {
    int16_t action;
    uint8_t (*f)(uint8_t screen, uint8_t image);
  } cases[] = {{_GOR, [](uint8_t s, uint8_t i) -> uint8_t { return s | i; }},
               {_GAND, [](uint8_t s, uint8_t i) -> uint8_t { return s & i; }},
               {_GPRESET, [](uint8_t, uint8_t i) -> uint8_t { return ~i & 15; }},
               {_GPSET, [](uint8_t, uint8_t i) -> uint8_t { return i; }},
               {_GXOR, [](uint8_t s, uint8_t i) -> uint8_t { return s ^ i; }}};
  std::vector<std::byte> image(static_cast<size_t>(_imagesize(0, 0, 12, 6)));
  for (const Case& c : cases) {
    fill_screen(6);
    pattern(300, 300);
    _getimage(300, 300, 312, 306, image);
    _setvieworg(100, 50);  // the put point is in view coordinates
    uint64_t written = pixels_written([&] { _putimage(-90, -40, image, c.action); });
    EXPECT_EQ(written, 13u * 7u);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) ASSERT_EQ(at(10 + x, 10 + y), c.f(6, pattern_at(x, y))) << c.action;
    EXPECT_EQ(at(9, 10), 6);
    EXPECT_EQ(at(23, 16), 6);
    _setvieworg(0, 0);
  }
}

TEST_F(Images, xor_put_twice_restores_the_screen) {
  fill_screen(3);
  pattern(200, 200);
  std::vector<uint8_t> before(g().fb.pixels.begin(), g().fb.pixels.end());
  std::vector<std::byte> image(static_cast<size_t>(_imagesize(200, 200, 212, 206)));
  _getimage(200, 200, 212, 206, image);
  _putimage(201, 200, image, _GXOR);
  _putimage(201, 200, image, _GXOR);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), g().fb.pixels.begin()));
}

TEST_F(Images, off_screen_pixels_read_as_zero) {
  fill_screen(9);
  std::vector<std::byte> image(static_cast<size_t>(_imagesize(-4, -2, 3, 1)));
  _getimage(-4, -2, 3, 1, image);
  fill_screen(1);
  _putimage(0, 0, image, _GPSET);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, y), (x >= 4 && y >= 2) ? 9 : 0) << x << "," << y;
}

TEST_F(Images, getimage_with_a_short_buffer_stores_nothing) {
  fill_screen(9);
  std::vector<std::byte> buf(static_cast<size_t>(_imagesize(0, 0, 99, 99)) - 1, std::byte{0xEE});
  _getimage(0, 0, 99, 99, buf);
  for (std::byte b : buf) ASSERT_EQ(b, std::byte{0xEE});
  // the exact size is enough, and nothing past the span is touched
  std::vector<std::byte> exact(buf.size() + 1 + 16, std::byte{0xEE});
  _getimage(0, 0, 99, 99, std::span(exact).first(buf.size() + 1));
  for (size_t i = buf.size() + 1; i < exact.size(); ++i) ASSERT_EQ(exact[i], std::byte{0xEE});
  EXPECT_EQ(static_cast<int>(exact[0]), 100);
}

TEST_F(Images, image_not_wholly_on_screen_or_malformed_is_not_put) {
  fill_screen(2);
  pattern(0, 0);
  std::vector<std::byte> image(static_cast<size_t>(_imagesize(0, 0, 12, 6)));
  _getimage(0, 0, 12, 6, image);
  fill_screen(0);
  struct Case {
    int16_t x, y;
  } off[] = {{-1, 0}, {0, -1}, {628, 0}, {0, 474}, {32767, 32767}, {-32768, 5}};
  for (const Case& c : off) EXPECT_EQ(pixels_written([&] { _putimage(c.x, c.y, image, _GPSET); }), 0u) << c.x;
  EXPECT_EQ(pixels_written([&] { _putimage(627, 473, image, _GPSET); }), 13u * 7u);  // just fits
  fill_screen(0);
  // a header claiming more rows than the buffer holds, an empty span, a short header
  std::vector<std::byte> lying = image;
  lying[2] = std::byte{8};
  EXPECT_EQ(pixels_written([&] { _putimage(0, 0, lying, _GPSET); }), 0u);
  EXPECT_EQ(pixels_written([&] { _putimage(0, 0, {}, _GPSET); }), 0u);
  EXPECT_EQ(pixels_written([&] { _putimage(0, 0, std::span(image).first(3), _GPSET); }), 0u);
  EXPECT_EQ(pixels_of(0).size(), g().fb.pixels.size());
}

// ---- the block conversion against a plain pixel-by-pixel reference -----------------------------

class ImageBlocks : public Images {
 protected:
  void SetUp() override {
    Images::SetUp();
    std::mt19937 rng(7);
    for (uint8_t& p : g().fb.pixels) p = static_cast<uint8_t>(rng() & 15);
  }

  // One kernel's row walkers, called directly (the library uses one of them).
  void check_rows(void (*store_rows)(const planes::StoreJob&), void (*put_rows)(const planes::PutJob&)) {
    EXPECT_EQ(planes::check_row_conversion(store_rows, put_rows, g().fb.pixels.data(), 600), "");
  }
};

// Each kernel (skipped where this processor lacks what it needs), and the 64-byte one compiled
// for whatever vectors this build has (the library's copies of it are built for 64-byte units).
class ImageKernels : public ImageBlocks, public ::testing::WithParamInterface<planes::RowConversion> {};

TEST_P(ImageKernels, blocks_match_the_reference) {
  const planes::RowConversion& kernel = GetParam();
  if (!kernel.supported) GTEST_SKIP() << "this processor lacks what the " << kernel.name << " kernel needs";
  check_rows(kernel.store, kernel.put);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ImageKernels, ::testing::ValuesIn(planes::row_conversions().begin(),
                                                                    planes::row_conversions().end()),
                         [](const ::testing::TestParamInfo<planes::RowConversion>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ImageBlocks, portable_wide_blocks_match_the_reference) {
  check_rows(+[](const planes::StoreJob& j) { planes::store_rows<planes::Wide>(j); },
             +[](const planes::PutJob& j) { planes::put_rows<planes::Wide>(j); });
}

}  // namespace
}  // namespace gfx_test

namespace gfx_test {
namespace {

// The kernel a forcing name picks from a list where the fastest is not run by the processor.
TEST(ImageKernelChoice, a_forced_name_picks_a_runnable_kernel_and_any_other_is_refused_aloud) {
  const planes::RowConversion list[] = {{"fastest", false, nullptr, nullptr},
                                        {"middle", true, nullptr, nullptr},
                                        {"portable", true, nullptr, nullptr}};
  const struct {
    const char* forced;
    const char* picked;
    const char* complaint;  // a part of it, or "" for none
  } cases[] = {
      {nullptr, "middle", ""},
      {"", "middle", ""},
      {"portable", "portable", ""},
      {"middle", "middle", ""},
      {"fastest", "middle", "QUORLITH_IMAGE_KERNEL=fastest: this processor cannot run the fastest kernel; using middle"},
      {"avx9", "middle", "QUORLITH_IMAGE_KERNEL=avx9 names no image kernel (they are fastest, middle, portable)"},
      {"Portable", "middle", "names no image kernel"},
  };
  for (const auto& c : cases) {
    std::string complaint;
    const planes::RowConversion& got = planes::pick_row_conversion(list, c.forced, complaint);
    EXPECT_STREQ(got.name, c.picked) << (c.forced ? c.forced : "(unset)");
    if (*c.complaint == '\0')
      EXPECT_EQ(complaint, "") << (c.forced ? c.forced : "(unset)");
    else
      EXPECT_NE(complaint.find(c.complaint), std::string::npos) << complaint;
  }
}

}  // namespace
}  // namespace gfx_test
