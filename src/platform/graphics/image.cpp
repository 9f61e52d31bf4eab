// The graphics library's images: size, store (_getimage) and put (_putimage) of screen rectangles.
//
// Layout of a stored image: width and height in pixels (16-bit little-endian each), then for
// every row four bit-planes of (width + 7) / 8 bytes, plane 0 holding bit 0 of each pixel's
// index, the leftmost pixel in the most significant bit, padding bits zero.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/graphics/graphics.h"
#include "platform/graphics/private/library.h"

namespace platform {

namespace {

constexpr int64_t k_header = 4;

int64_t image_bytes(int64_t w, int64_t h) { return k_header + h * 4 * ((w + 7) / 8); }

constexpr uint64_t k_ones = 0x0101010101010101ULL;
// Groups of eight pixels are handled as one 64-bit word, pixel i in byte i.
static_assert(std::endian::native == std::endian::little);

// A plane byte spread over eight pixel bytes: byte i (the i-th pixel from the left) holds the
// byte's bit 7 - i.
constexpr std::array<uint64_t, 256> make_spread() {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i) t[b] |= static_cast<uint64_t>((b >> (7 - i)) & 1) << (8 * i);
  return t;
}
constexpr std::array<uint64_t, 256> k_spread = make_spread();

// Bit `plane` of eight pixel bytes gathered into one plane byte, leftmost pixel in bit 7: the
// multiply moves the bit of byte i to bit 63 - i without any two products meeting.
inline uint8_t gather(uint64_t pixels, int plane) {
  return static_cast<uint8_t>((((pixels >> plane) & k_ones) * 0x8040201008040201ULL) >> 56);
}

// Eight pixels of the image put on eight of the screen at once.
inline uint64_t combine(uint64_t screen, uint64_t image, int16_t action) {
  switch (action) {
    case _GOR: return screen | image;
    case _GAND: return screen & image;
    case _GPRESET: return ~image & (k_ones * 15);
    case _GXOR: return screen ^ image;
    default: return image;  // _GPSET
  }
}

}  // namespace

int32_t _imagesize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  machine().spend(Cost::call);
  int64_t w = std::abs(static_cast<int64_t>(x2) - x1) + 1, h = std::abs(static_cast<int64_t>(y2) - y1) + 1;
  // The largest rectangle of 16-bit corners needs just over 2^31 bytes: answer the most an
  // int32 can say rather than wrapping to a negative size.
  return static_cast<int32_t>(std::min<int64_t>(image_bytes(w, h), INT32_MAX));
}

void _getimage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<std::byte> buffer) {
  Machine& m = machine();
  m.spend(Cost::call);
  const GraphicsState& g = m.graphics;
  int left = gfx::phys_x(g, std::min(x1, x2)), top = gfx::phys_y(g, std::min(y1, y2));
  int64_t w = std::abs(static_cast<int64_t>(x2) - x1) + 1, h = std::abs(static_cast<int64_t>(y2) - y1) + 1;
  if (image_bytes(w, h) > static_cast<int64_t>(buffer.size()) || w > 0xFFFF || h > 0xFFFF) return;

  auto* out = reinterpret_cast<uint8_t*>(buffer.data());
  out[0] = static_cast<uint8_t>(w & 0xFF);
  out[1] = static_cast<uint8_t>(w >> 8);
  out[2] = static_cast<uint8_t>(h & 0xFF);
  out[3] = static_cast<uint8_t>(h >> 8);
  int bpr = static_cast<int>((w + 7) / 8);
  uint64_t reads = 0;
  uint8_t* plane_row = out + k_header;
  for (int64_t r = 0; r < h; ++r, plane_row += 4 * bpr) {
    std::memset(plane_row, 0, static_cast<size_t>(4 * bpr));
    int y = top + static_cast<int>(r);
    if (y < 0 || y >= raster::k_h) continue;  // off-screen rows read as 0
    const uint8_t* src = g.fb.row(y);
    int x_lo = std::max(left, 0), x_hi = static_cast<int>(std::min<int64_t>(left + w - 1, raster::k_w - 1));
    if (x_hi < x_lo) continue;
    reads += static_cast<uint64_t>(x_hi - x_lo + 1);
    // groups of eight image pixels; the on-screen part of each group is copied, the rest is 0
    for (int at = (x_lo - left) / 8; at <= (x_hi - left) / 8; ++at) {
      int gx = left + 8 * at;
      uint64_t v = 0;
      if (gx >= x_lo && gx + 7 <= x_hi) {
        std::memcpy(&v, src + gx, 8);
      } else {
        // a group cut by a screen edge or the image's right end
        for (int x = std::max(gx, x_lo); x <= std::min(gx + 7, x_hi); ++x) v |= static_cast<uint64_t>(src[x]) << (8 * (x - gx));
      }
      for (int plane = 0; plane < 4; ++plane) plane_row[plane * bpr + at] = gather(v, plane);
    }
  }
  m.spend(Cost::pixel_read, reads);
}

void _putimage(int16_t x, int16_t y, std::span<const std::byte> image, int16_t action) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  if (image.size() < static_cast<size_t>(k_header)) return gfx::finish(m, 0);
  const auto* in = reinterpret_cast<const uint8_t*>(image.data());
  int w = in[0] | (in[1] << 8), h = in[2] | (in[3] << 8);
  int left = gfx::phys_x(g, x), top = gfx::phys_y(g, y);
  // a malformed header (more rows than the buffer holds) or an image not wholly on the screen
  // is not put at all
  if (w == 0 || h == 0 || image_bytes(w, h) > static_cast<int64_t>(image.size()) || left < 0 || top < 0 ||
      left + w > raster::k_w || top + h > raster::k_h)
    return gfx::finish(m, 0);

  int bpr = (w + 7) / 8;
  const uint8_t* plane_row = in + k_header;
  for (int r = 0; r < h; ++r, plane_row += 4 * bpr) {
    uint8_t* dst = g.fb.row(top + r) + left;
    for (int at = 0; at < bpr; ++at) {
      uint64_t image_px = k_spread[plane_row[at]] | k_spread[plane_row[bpr + at]] << 1 |
                          k_spread[plane_row[2 * bpr + at]] << 2 | k_spread[plane_row[3 * bpr + at]] << 3;
      int n = std::min(8, w - 8 * at);  // the last group may be partial (padding bits)
      if (n == 8) {
        uint64_t screen;
        std::memcpy(&screen, dst + 8 * at, 8);
        uint64_t out = combine(screen, image_px, action);
        std::memcpy(dst + 8 * at, &out, 8);
      } else {
        for (int i = 0; i < n; ++i) {
          uint8_t& d = dst[8 * at + i];
          d = static_cast<uint8_t>(combine(d, (image_px >> (8 * i)) & 0xFF, action) & 0xFF);
        }
      }
    }
  }
  gfx::finish(m, static_cast<uint64_t>(w) * h);
}

}  // namespace platform
