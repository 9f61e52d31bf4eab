// The graphics library's images: size, store (_getimage) and put (_putimage) of screen rectangles.
//
// Layout of a stored image: width and height in pixels (16-bit little-endian each), then for
// every row four bit-planes of (width + 7) / 8 bytes, plane 0 holding bit 0 of each pixel's
// index, the leftmost pixel in the most significant bit, padding bits zero.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/private/library.h"
#include "platform/graphics/private/planes.h"
#include "platform/graphics/private/planes_simd128.h"

// The kernels' vector values never cross a call (see planes.h).
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace platform {

namespace {

constexpr int64_t k_header = 4;

int64_t image_bytes(int64_t w, int64_t h) { return k_header + h * 4 * ((w + 7) / 8); }

// Each kernel's row walkers, compiled for the vector unit it needs (the affine ones flattened,
// so that its block conversions, built for that unit, are inlined into them).
void store_rows_narrow(const planes::StoreJob& j) { planes::store_rows<planes::Narrow>(j); }
void put_rows_narrow(const planes::PutJob& j) { planes::put_rows<planes::Narrow>(j); }

#if defined(__x86_64__)
[[gnu::target("avx512f,avx512bw,avx512vl")]] void store_rows_wide(const planes::StoreJob& j) {
  planes::store_rows<planes::Wide>(j);
}
[[gnu::target("avx512f,avx512bw,avx512vl")]] void put_rows_wide(const planes::PutJob& j) {
  planes::put_rows<planes::Wide>(j);
}
[[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi")]] void store_rows_wide_permute(const planes::StoreJob& j) {
  planes::store_rows<planes::Wide>(j);
}
[[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi")]] void put_rows_wide_permute(const planes::PutJob& j) {
  planes::put_rows<planes::Wide>(j);
}
#endif

#if defined(QUORLITH_AFFINE_PLANES)
[[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni"), gnu::flatten]] void store_rows_affine(
    const planes::StoreJob& j) {
  planes::store_rows<planes::Affine>(j);
}
[[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni"), gnu::flatten]] void put_rows_affine(
    const planes::PutJob& j) {
  planes::put_rows<planes::Affine>(j);
}
#endif

#if defined(QUORLITH_AVX2_PLANES)
[[gnu::target("avx2"), gnu::flatten]] void store_rows_avx2(const planes::StoreJob& j) {
  planes::store_rows<planes::Avx2>(j);
}
[[gnu::target("avx2"), gnu::flatten]] void put_rows_avx2(const planes::PutJob& j) {
  planes::put_rows<planes::Avx2Put>(j);
}
[[gnu::target("avx2,gfni"), gnu::flatten]] void store_rows_avx2_affine(const planes::StoreJob& j) {
  planes::store_rows<planes::Avx2Affine>(j);
}
[[gnu::target("avx2,gfni"), gnu::flatten]] void put_rows_avx2_affine(const planes::PutJob& j) {
  planes::put_rows<planes::Avx2Affine>(j);
}
#endif

#if defined(QUORLITH_SIMD128_PLANES)
void store_rows_simd128(const planes::StoreJob& j) { planes::store_rows<planes::Simd128>(j); }
void put_rows_simd128(const planes::PutJob& j) { planes::put_rows<planes::Simd128>(j); }
#endif

std::vector<planes::RowConversion> list_row_conversions() {
  std::vector<planes::RowConversion> list;
#if defined(__x86_64__)
  __builtin_cpu_init();  // the list may be asked for by another static initialiser
  bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
              __builtin_cpu_supports("avx512vl");
  bool permute = wide && __builtin_cpu_supports("avx512vbmi");
#if defined(QUORLITH_AFFINE_PLANES)
  list.push_back({"affine", permute && __builtin_cpu_supports("gfni"), store_rows_affine, put_rows_affine});
#endif
  list.push_back({"wide_permute", permute, store_rows_wide_permute, put_rows_wide_permute});
  list.push_back({"wide", wide, store_rows_wide, put_rows_wide});
#endif
#if defined(QUORLITH_AVX2_PLANES)
  bool avx2 = __builtin_cpu_supports("avx2") != 0;
  list.push_back({"avx2_affine", avx2 && __builtin_cpu_supports("gfni"), store_rows_avx2_affine, put_rows_avx2_affine});
  list.push_back({"avx2", avx2, store_rows_avx2, put_rows_avx2});
#endif
#if defined(QUORLITH_SIMD128_PLANES)
  list.push_back({"simd128", true, store_rows_simd128, put_rows_simd128});  // the page is built for it
#endif
  list.push_back({"narrow", true, store_rows_narrow, put_rows_narrow});
  return list;
}

}  // namespace

std::span<const planes::RowConversion> planes::row_conversions() {
  static const std::vector<RowConversion> list = list_row_conversions();
  return list;
}

const planes::RowConversion& planes::pick_row_conversion(std::span<const RowConversion> list, const char* forced,
                                                         std::string& complaint) {
  const RowConversion* first = &*std::find_if(list.begin(), list.end(), [](const RowConversion& c) { return c.supported; });
  if (forced == nullptr || *forced == '\0') return *first;
  std::string name = forced;
  auto named = std::find_if(list.begin(), list.end(), [&](const RowConversion& c) { return name == c.name; });
  if (named != list.end() && named->supported) return *named;
  std::string known;
  for (const RowConversion& c : list) known += std::string(known.empty() ? "" : ", ") + c.name;
  complaint = "QUORLITH_IMAGE_KERNEL=" + name +
              (named == list.end() ? " names no image kernel (they are " + known + ")"
                                   : ": this processor cannot run the " + name + " kernel") +
              "; using " + first->name + "\n";
  return *first;
}

const planes::RowConversion& planes::chosen_row_conversion() {
  static const RowConversion& chosen = []() -> const RowConversion& {
    std::string complaint;
    const RowConversion& c = pick_row_conversion(row_conversions(), std::getenv("QUORLITH_IMAGE_KERNEL"), complaint);
    if (!complaint.empty()) std::fputs(complaint.c_str(), stderr);
    return c;
  }();
  return chosen;
}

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
  planes::StoreJob job{g.fb.pixels.data(), left, top, static_cast<int>(w), static_cast<int>(h),
                       static_cast<int>((w + 7) / 8), 0, 0, out + k_header, out + image_bytes(w, h)};
  job.v_lo = std::max(0, -left);  // the image's columns on the screen: v_lo..v_hi-1
  job.v_hi = static_cast<int>(std::min<int64_t>(w, raster::k_w - left));
  planes::chosen_row_conversion().store(job);
  int rows = std::max(0, std::min(top + job.h, raster::k_h) - std::max(top, 0));
  m.spend(Cost::pixel_read, static_cast<uint64_t>(rows) * static_cast<uint64_t>(std::max(0, job.v_hi - job.v_lo)));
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

  planes::PutJob job{g.fb.pixels.data(), left, top, w, h, (w + 7) / 8, in + k_header, in + image_bytes(w, h), action};
  planes::chosen_row_conversion().put(job);
  g.fb.mark_changed(top, top + h - 1);
  gfx::finish(m, static_cast<uint64_t>(w) * h);
}

}  // namespace platform
