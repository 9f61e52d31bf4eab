// Conversion between pixel bytes (one palette index a byte) and an image's bit-planes (plane p
// holds bit p of each index, eight pixels a byte, the leftmost in bit 7), a block of groups of
// eight pixels at a time, in the compiler's portable vector types (and, in one kernel, one
// processor instruction that has no portable form).
//
// The core is one bit-matrix step on 64-bit lanes. A lane holds two groups of eight pixels, the
// first in the low nibbles of its bytes and the second in the high ones: an 8x8 bit matrix
// (byte i, bit j). Mirroring it about its anti-diagonal (bit j of byte i to bit 7 - i of byte
// 7 - j) makes byte 7 - p the first group's plane-p byte and byte 3 - p the second's, leftmost
// pixel in bit 7. The mirror is its own inverse, so the same step turns plane bytes back into
// pixels. What remains is moving bytes between lanes. (The affine kernel mirrors lanes of one
// group each, the high bits of the pixels landing in bytes 3..0, where they are dropped.)
//
// Five kernels: `Narrow` (64 pixels) uses 16-byte vectors and only shuffles every vector
// unit has (byte, word and dword interleaves); `Wide` (128 pixels) uses 64-byte vectors and
// one byte permutation, worth it only where the processor has 64-byte vectors; `Affine` (128
// pixels, x86-64 only) does the mirror in one instruction of the processors that have GF(2)
// affine transforms, one of the two places where a portable vector type has no equivalent;
// `Avx2Affine` (128 pixels, x86-64 only) does the same in 32-byte vectors; `Avx2` (128
// pixels, x86-64 only) mirrors in 32-byte vectors, and gathers half of a store's planes with
// the other such instruction, the byte mask. image.cpp picks one at run time; all give exactly the
// same bytes.
//
// The last section walks an image's rows block by block: the whole blocks of every row first,
// then the clipping of a store (pixels off the screen read as 0) and the partial last blocks.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "platform/graphics/graphics.h"

// The affine kernel is built by GCC only: clang refuses its 64-byte vectors passed between
// the kernel (built for AVX-512) and the shared helpers (built for the baseline), so its
// builds (the sanitizer preset) use the 64-byte portable kernel instead.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define QUORLITH_AFFINE_PLANES 1
#define QUORLITH_AVX2_PLANES 1
#endif

// Vector values passed between inline helpers: the compilers note that their calling
// convention depends on the instruction set, which cannot matter here (all is inlined).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace platform::planes {

// Lane bytes are pixels left to right.
static_assert(std::endian::native == std::endian::little);

using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U32x4 = uint32_t __attribute__((vector_size(16)));
using U64x2 = uint64_t __attribute__((vector_size(16)));
using U8x32 = uint8_t __attribute__((vector_size(32)));
using U64x4 = uint64_t __attribute__((vector_size(32)));
using U8x64 = uint8_t __attribute__((vector_size(64)));
using U64x8 = uint64_t __attribute__((vector_size(64)));

template <typename V>
[[gnu::always_inline]] inline V load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
[[gnu::always_inline]] inline void store(uint8_t* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// The anti-diagonal mirror of every 8x8 bit matrix (one a 64-bit lane): three exchanges of
// bit blocks (1x1, 2x2, 4x4) across the anti-diagonal, the block-exchange transpose of
// Hacker's Delight (7-3) done across the other diagonal.
template <typename V>
[[gnu::always_inline]] inline V mirror(const V& in) {
  V x = in;
  V t = (x ^ (x >> 9)) & 0x0055005500550055ULL;
  x = x ^ t ^ (t << 9);
  t = (x ^ (x >> 18)) & 0x0000333300003333ULL;
  x = x ^ t ^ (t << 18);
  t = (x ^ (x >> 36)) & 0x000000000F0F0F0FULL;
  return x ^ t ^ (t << 36);
}

// Byte masks from sliding windows over two tables (loads, not compares, which some vector units
// lack for unsigned bytes): from(k) has bytes i >= k set, below(k) bytes i < k, 0 <= k <= 128.
inline constexpr struct MaskTables {
  uint8_t from[256] = {};
  uint8_t below[256] = {};
  constexpr MaskTables() {
    for (int i = 0; i < 128; ++i) from[128 + i] = below[i] = 0xFF;
  }
} k_masks{};

template <typename V>
[[gnu::always_inline]] inline V bytes_from(int k) {
  return load<V>(k_masks.from + 128 - k);
}
template <typename V>
[[gnu::always_inline]] inline V bytes_below(int k) {
  return load<V>(k_masks.below + 128 - k);
}

// Bytes i of v with lo <= first + i < hi kept, the others 0.
template <typename V>
[[gnu::always_inline]] inline V keep_range(const V& v, int first, int lo, int hi) {
  int a = std::clamp(lo - first, 0, 128), b = std::clamp(hi - first, 0, 128);
  return v & bytes_from<V>(a) & bytes_below<V>(b);
}

// Eight pixels of the image put on eight of the screen, every action.
template <typename V>
[[gnu::always_inline]] inline V combine(const V& screen, const V& image, int16_t action) {
  switch (action) {
    case _GOR: return screen | image;
    case _GAND: return screen & image;
    case _GPRESET: return ~image & 15;
    case _GXOR: return screen ^ image;
    default: return image;  // _GPSET
  }
}

// Whether an action's result depends on the screen (PSET and PRESET do not read it).
[[gnu::always_inline]] inline bool reads_screen(int16_t action) {
  return action == _GOR || action == _GAND || action == _GXOR;
}

// Pixels first.. of a block, one vector's worth (image: their indices), put on the screen with
// `action`. Only the block's first n pixels change: the others are written back as they were,
// and a vector wholly past them is not touched.
template <typename V, int block>
[[gnu::always_inline]] inline void put_vector(uint8_t* screen, const V& image, int first, int n, int16_t action) {
  constexpr int size = sizeof(V);
  if (n <= first) return;
  V s = reads_screen(action) || n < block ? load<V>(screen) : V{};
  V out = combine(s, image, action);
  if (n < block) {
    V keep = bytes_below<V>(std::clamp(n - first, 0, size));
    out = (out & keep) | (s & ~keep);
  }
  store(screen, out);
}

// ---- 64 pixels in 16-byte vectors ---------------------------------------------------------------

struct Narrow {
  static constexpr int pixels = 64;
  static constexpr int groups = 8;  // bytes a plane

  // Pixels px[0..63] (those outside lo..hi-1 read as 0) to plane bytes: 8 at out + p * stride.
  // Only a pixel's low four bits count.
  [[gnu::always_inline]] static void to_planes(const uint8_t* px, int lo, int hi, uint8_t* out, ptrdiff_t stride) {
    U8x16 c0 = load<U8x16>(px) & 15, c1 = load<U8x16>(px + 16) & 15;
    U8x16 c2 = load<U8x16>(px + 32) & 15, c3 = load<U8x16>(px + 48) & 15;
    if (lo != 0 || hi != pixels) {
      c0 = keep_range(c0, 0, lo, hi);
      c1 = keep_range(c1, 16, lo, hi);
      c2 = keep_range(c2, 32, lo, hi);
      c3 = keep_range(c3, 48, lo, hi);
    }
    // lanes: groups (0, 4), (1, 5) in r0; (2, 6), (3, 7) in r1
    U8x16 r0 = (U8x16)mirror((U64x2)(c0 | (U8x16)((U64x2)c2 << 4)));
    U8x16 r1 = (U8x16)mirror((U64x2)(c1 | (U8x16)((U64x2)c3 << 4)));
    U8x16 r0_high = (U8x16)__builtin_shufflevector((U64x2)r0, (U64x2)r0, 1, 1);
    U8x16 r1_high = (U8x16)__builtin_shufflevector((U64x2)r1, (U64x2)r1, 1, 1);
    // byte k of groups (0, 1) and of groups (2, 3) side by side, then all four in a dword
    U16x8 u = (U16x8)__builtin_shufflevector(r0, r0_high, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    U16x8 v = (U16x8)__builtin_shufflevector(r1, r1_high, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    U32x4 low = (U32x4)__builtin_shufflevector(u, v, 0, 8, 1, 9, 2, 10, 3, 11);    // lane bytes 0..3
    U32x4 high = (U32x4)__builtin_shufflevector(u, v, 4, 12, 5, 13, 6, 14, 7, 15);  // lane bytes 4..7
    // plane p: lane byte 7 - p of groups 0..3, then lane byte 3 - p of groups 4..7
    U64x2 planes32 = (U64x2)__builtin_shufflevector(high, low, 0, 4, 1, 5);  // planes 3, 2
    U64x2 planes10 = (U64x2)__builtin_shufflevector(high, low, 2, 6, 3, 7);  // planes 1, 0
    uint64_t p0 = planes10[1], p1 = planes10[0], p2 = planes32[1], p3 = planes32[0];
    std::memcpy(out, &p0, 8);
    std::memcpy(out + stride, &p1, 8);
    std::memcpy(out + 2 * stride, &p2, 8);
    std::memcpy(out + 3 * stride, &p3, 8);
  }

  // Plane bytes (8 at planes + p * stride) put on screen[0..63] with `action`; only the first n
  // pixels change (the others are written back as they were).
  [[gnu::always_inline]] static void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n,
                                         int16_t action) {
    U8x16 q0 = plane(planes), q1 = plane(planes + stride);
    U8x16 q2 = plane(planes + 2 * stride), q3 = plane(planes + 3 * stride);
    // dword g: planes 3, 2, 1, 0 of group g; then the lanes (g + 4, g) of the mirror's layout
    U16x8 x = (U16x8)__builtin_shufflevector(q3, q2, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    U16x8 y = (U16x8)__builtin_shufflevector(q1, q0, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    U32x4 groups03 = (U32x4)__builtin_shufflevector(x, y, 0, 8, 1, 9, 2, 10, 3, 11);
    U32x4 groups47 = (U32x4)__builtin_shufflevector(x, y, 4, 12, 5, 13, 6, 14, 7, 15);
    U64x2 r0 = mirror((U64x2)__builtin_shufflevector(groups47, groups03, 0, 4, 1, 5));
    U64x2 r1 = mirror((U64x2)__builtin_shufflevector(groups47, groups03, 2, 6, 3, 7));
    U8x16 c0 = (U8x16)r0 & 15, c2 = (U8x16)(r0 >> 4) & 15, c1 = (U8x16)r1 & 15, c3 = (U8x16)(r1 >> 4) & 15;
    put_vector<U8x16, pixels>(screen, c0, 0, n, action);
    put_vector<U8x16, pixels>(screen + 16, c1, 16, n, action);
    put_vector<U8x16, pixels>(screen + 32, c2, 32, n, action);
    put_vector<U8x16, pixels>(screen + 48, c3, 48, n, action);
  }

  // Eight plane bytes in the low half of a vector.
  [[gnu::always_inline]] static U8x16 plane(const uint8_t* p) {
    uint64_t q;
    std::memcpy(&q, p, 8);
    return (U8x16)U64x2{q, 0};
  }
};

// ---- 128 pixels in 64-byte vectors --------------------------------------------------------------

struct Wide {
  static constexpr int pixels = 128;
  static constexpr int groups = 16;

  // As Narrow::to_planes, 16 bytes a plane.
  [[gnu::always_inline]] static void to_planes(const uint8_t* px, int lo, int hi, uint8_t* out, ptrdiff_t stride) {
    U8x64 a = load<U8x64>(px) & 15, c = load<U8x64>(px + 64) & 15;
    if (lo != 0 || hi != pixels) {
      a = keep_range(a, 0, lo, hi);
      c = keep_range(c, 64, lo, hi);
    }
    // lane L: groups (L, L + 8)
    U8x64 m = (U8x64)mirror((U64x8)(a | (U8x64)((U64x8)c << 4)));
    // plane p: lane byte 7 - p of groups 0..7, then lane byte 3 - p of groups 8..15
    U8x64 z = __builtin_shufflevector(m, m,  //
                                      7, 15, 23, 31, 39, 47, 55, 63, 3, 11, 19, 27, 35, 43, 51, 59,  //
                                      6, 14, 22, 30, 38, 46, 54, 62, 2, 10, 18, 26, 34, 42, 50, 58,  //
                                      5, 13, 21, 29, 37, 45, 53, 61, 1, 9, 17, 25, 33, 41, 49, 57,   //
                                      4, 12, 20, 28, 36, 44, 52, 60, 0, 8, 16, 24, 32, 40, 48, 56);
    store_planes(z, out, stride);
  }

  // The four 16-byte quarters of z, planes 0..3, at out + p * stride.
  [[gnu::always_inline]] static void store_planes(const U8x64& z, uint8_t* out, ptrdiff_t stride) {
    U8x16 p0 = __builtin_shufflevector(z, z, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    U8x16 p1 = __builtin_shufflevector(z, z, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    U8x16 p2 = __builtin_shufflevector(z, z, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47);
    U8x16 p3 = __builtin_shufflevector(z, z, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63);
    store(out, p0);
    store(out + stride, p1);
    store(out + 2 * stride, p2);
    store(out + 3 * stride, p3);
  }

  // As Narrow::put, 16 plane bytes a plane.
  [[gnu::always_inline]] static void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n,
                                         int16_t action) {
    U8x16 q0 = load<U8x16>(planes), q1 = load<U8x16>(planes + stride);
    U8x16 q2 = load<U8x16>(planes + 2 * stride), q3 = load<U8x16>(planes + 3 * stride);
    U8x32 q01 = __builtin_shufflevector(q0, q1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                        20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    U8x32 q23 = __builtin_shufflevector(q2, q3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                        20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    // the inverse of to_planes' permutation: lane L byte 7 - p = plane p of group L, byte 3 - p =
    // plane p of group L + 8 (planes 0, 1 in q01 at 0 and 16; planes 2, 3 in q23 at 32 and 48)
    U8x64 y = __builtin_shufflevector(q01, q23,  //
                                      56, 40, 24, 8, 48, 32, 16, 0, 57, 41, 25, 9, 49, 33, 17, 1,    //
                                      58, 42, 26, 10, 50, 34, 18, 2, 59, 43, 27, 11, 51, 35, 19, 3,  //
                                      60, 44, 28, 12, 52, 36, 20, 4, 61, 45, 29, 13, 53, 37, 21, 5,  //
                                      62, 46, 30, 14, 54, 38, 22, 6, 63, 47, 31, 15, 55, 39, 23, 7);
    U64x8 m = mirror((U64x8)y);
    put_vector<U8x64, pixels>(screen, (U8x64)m & 15, 0, n, action);
    put_vector<U8x64, pixels>(screen + 64, (U8x64)(m >> 4) & 15, 64, n, action);
  }
};

// ---- 128 pixels with the GF(2) affine transform -----------------------------------------------

#if defined(QUORLITH_AFFINE_PLANES)

// Its members carry the processor features they need as their target, and are inlined into row
// walkers built for the same features (flattened, see image.cpp): plain `inline`, since
// always_inline would be refused across the target boundary of the generic row walkers.
struct Affine {
  static constexpr int pixels = 128;
  static constexpr int groups = 16;

  // The anti-diagonal mirror of every lane: the affine step's byte i, bit j is the parity of
  // lane byte 7 - j AND the constant's byte i; byte i = 1 << (7 - i) picks bit 7 - i of it.
  [[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni")]] static inline U8x64 mirror(const U8x64& lanes) {
    return (U8x64)_mm512_gf2p8affine_epi64_epi8(_mm512_set1_epi64(0x0102040810204080LL), (__m512i)lanes, 0);
  }

  // As Narrow::to_planes, 16 bytes a plane. A lane is one group of eight pixels: its mirror has
  // the group's plane p in byte 7 - p, and the pixels' unused high bits in bytes 0..3.
  [[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni")]] static inline void to_planes(
      const uint8_t* px, int lo, int hi, uint8_t* out, ptrdiff_t stride) {
    U8x64 a = load<U8x64>(px);
    if (lo > 0 || hi < 64) a = keep_range(a, 0, lo, hi);
    // lane L of ma: group L; of mc: group L + 8 (all 0 when the pixels end in the first half)
    U8x64 ma = mirror(a), mc{};
    if (hi > 64) {
      U8x64 c = load<U8x64>(px + 64);
      if (lo > 64 || hi != pixels) c = keep_range(c, 64, lo, hi);
      mc = mirror(c);
    }
    U8x64 z = __builtin_shufflevector(ma, mc,  //
                                      7, 15, 23, 31, 39, 47, 55, 63, 71, 79, 87, 95, 103, 111, 119, 127,  //
                                      6, 14, 22, 30, 38, 46, 54, 62, 70, 78, 86, 94, 102, 110, 118, 126,  //
                                      5, 13, 21, 29, 37, 45, 53, 61, 69, 77, 85, 93, 101, 109, 117, 125,  //
                                      4, 12, 20, 28, 36, 44, 52, 60, 68, 76, 84, 92, 100, 108, 116, 124);
    Wide::store_planes(z, out, stride);
  }

  // As Narrow::put, 16 plane bytes a plane: each group's planes into a lane's bytes 7..4,
  // mirrored to pixels (bytes 3..0 hold copies, which become the high bits cleared after).
  // The planes are gathered with masked broadcast loads rather than shuffles, since the
  // shuffle unit is what limits this kernel.
  [[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni")]] static inline void put(
      const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n, int16_t action) {
    // 16-byte quarter p of q: plane p of the 16 groups
    __m512i q4 = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(planes)));
    for (int p = 1; p < 4; ++p)
      q4 = _mm512_mask_broadcast_i32x4(q4, static_cast<__mmask16>(0xF << (4 * p)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes + p * stride)));
    U8x64 q = (U8x64)q4;
    // lane L: plane p of group L at byte 7 - p (lanes of lc: group L + 8)
    U8x64 la = __builtin_shufflevector(q, q,  //
                                       48, 32, 16, 0, 48, 32, 16, 0, 49, 33, 17, 1, 49, 33, 17, 1,  //
                                       50, 34, 18, 2, 50, 34, 18, 2, 51, 35, 19, 3, 51, 35, 19, 3,  //
                                       52, 36, 20, 4, 52, 36, 20, 4, 53, 37, 21, 5, 53, 37, 21, 5,  //
                                       54, 38, 22, 6, 54, 38, 22, 6, 55, 39, 23, 7, 55, 39, 23, 7);
    U8x64 lc = __builtin_shufflevector(q, q,  //
                                       56, 40, 24, 8, 56, 40, 24, 8, 57, 41, 25, 9, 57, 41, 25, 9,          //
                                       58, 42, 26, 10, 58, 42, 26, 10, 59, 43, 27, 11, 59, 43, 27, 11,  //
                                       60, 44, 28, 12, 60, 44, 28, 12, 61, 45, 29, 13, 61, 45, 29, 13,  //
                                       62, 46, 30, 14, 62, 46, 30, 14, 63, 47, 31, 15, 63, 47, 31, 15);
    put_vector<U8x64, pixels>(screen, mirror(la) & 15, 0, n, action);
    put_vector<U8x64, pixels>(screen + 64, mirror(lc) & 15, 64, n, action);
  }
};

#endif

// ---- 128 pixels in 32-byte vectors (AVX2) -----------------------------------------------------

#if defined(QUORLITH_AVX2_PLANES)

// For processors with 32-byte vectors and neither AVX-512 nor GFNI. A store mirrors as in
// Narrow, on lanes of two groups, but for the mirror's 4x4 block exchange, which trades nibbles
// between a lane's two halves: it builds its lanes in the order that exchange would leave them,
// by shifts and a blend of dwords that cost fewer instructions than the exchange. It mirrors
// half of its pixels and gathers the other half's planes with the byte-mask instruction, which
// has no portable form and runs beside the shifts. A whole block's put trades bits between
// vectors instead (see put), the tail's put mirrors. The byte moves are in-lane shuffles but
// for one qword permutation in a store, as in Avx2Affine. Targets and inlining as for Affine.
struct Avx2 {
  static constexpr int pixels = 128;
  static constexpr int groups = 16;

  // The mirror's 1x1 and 2x2 block exchanges (see mirror).
  template <typename V>
  [[gnu::always_inline]] static inline V mirror_small_blocks(V x) {
    V t = (x ^ (x >> 9)) & 0x0055005500550055ULL;
    x = x ^ t ^ (t << 9);
    t = (x ^ (x >> 18)) & 0x0000333300003333ULL;
    return x ^ t ^ (t << 18);
  }

  // Lanes of groups a (one a lane, pixels below 16) in the low nibbles and b in the high ones,
  // as the mirror's 4x4 block exchange leaves them: byte k < 4 holds b's pixels k and k + 4 (in
  // the high and low nibble), byte k + 4 a's.
  [[gnu::target("avx2")]] static inline U64x4 exchanged_lanes(U64x4 a, U64x4 b) {
    U64x4 from_a = (a << 36) | a, from_b = (b << 4) | (b >> 32);
    return (U64x4)_mm256_blend_epi32((__m256i)from_b, (__m256i)from_a, 0xAA);
  }

  // As Narrow::to_planes, 16 bytes a plane: the first 64 pixels mirrored, the other 64
  // gathered with the byte mask. The byte mask runs beside the shifts of the mirror rather
  // than with them, so that the half and half took a quarter less time than a mirror of all.
  [[gnu::target("avx2")]] static inline void to_planes(const uint8_t* px, int lo, int hi, uint8_t* out,
                                                       ptrdiff_t stride) {
    __m256i first = mirror_planes(px, lo, hi);
    uint32_t second[8];
    byte_mask_planes(px + 64, lo - 64, hi - 64, second);
    // plane by plane, for a row narrower than a block; the mirror's bytes stored from its
    // vector, since moving them to general registers would share the byte mask's path there
    __m128i p01 = _mm256_castsi256_si128(first), p23 = _mm256_extracti128_si256(first, 1);
    for (int p = 0; p < 4; ++p) {
      __m128i half = p < 2 ? p01 : p23;
      if (p % 2 == 0) _mm_storel_epi64(reinterpret_cast<__m128i*>(out + p * stride), half);
      else _mm_storeh_pd(reinterpret_cast<double*>(out + p * stride), _mm_castsi128_pd(half));
      std::memcpy(out + p * stride + 8, &second[2 * p], 4);  // (one 8-byte copy of the two
      std::memcpy(out + p * stride + 12, &second[2 * p + 1], 4);  // went through the stack)
    }
  }

  // The planes of px[0..63] (those outside lo..hi-1 read as 0), by the mirror: planes 0 and 1
  // in the low half, 2 and 3 in the high one.
  [[gnu::target("avx2")]] static inline __m256i mirror_planes(const uint8_t* px, int lo, int hi) {
    U8x32 x0 = load<U8x32>(px) & 15, x1 = load<U8x32>(px + 32) & 15;
    if (lo > 0 || hi < 64) {
      x0 = keep_range(x0, 0, lo, hi);
      x1 = keep_range(x1, 32, lo, hi);
    }
    // lane L: groups (L, L + 4), byte 7 - p the first's plane p, 3 - p the second's
    U64x4 m = mirror_small_blocks(exchanged_lanes((U64x4)x0, (U64x4)x1));
    // each half's dword p: plane p of groups 2h, 2h + 1, 2h + 4, 2h + 5; then the planes of
    // groups 0..3 beside those of 4..7
    const __m256i by_plane = _mm256_setr_epi8(7, 15, 3, 11, 6, 14, 2, 10, 5, 13, 1, 9, 4, 12, 0, 8,  //
                                              7, 15, 3, 11, 6, 14, 2, 10, 5, 13, 1, 9, 4, 12, 0, 8);
    __m256i v = _mm256_permute4x64_epi64(_mm256_shuffle_epi8((__m256i)m, by_plane), 0xD8);
    // halves: planes 0 and 1, 2 and 3, their groups in the order 0, 1, 4, 5, 2, 3, 6, 7
    const __m256i in_order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    return _mm256_shuffle_epi8(v, in_order);
  }

  // The planes of px[0..63] (those outside lo..hi-1 read as 0), by the byte mask: planes[2 * p]
  // and planes[2 * p + 1] the halves of plane p. Each
  // group's pixels are reversed so that the byte mask, which puts byte i in bit i, leaves the
  // leftmost pixel in bit 7; a 16-bit shift left by 7 - p brings bit p of every byte to its
  // bit 7 (the bits shifted in from below never reach bit 7).
  [[gnu::target("avx2")]] static inline void byte_mask_planes(const uint8_t* px, int lo, int hi, uint32_t planes[8]) {
    U8x32 a = load<U8x32>(px), b = load<U8x32>(px + 32);
    if (lo > 0 || hi < 64) {
      a = keep_range(a, 0, lo, hi);
      b = keep_range(b, 32, lo, hi);
    }
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m256i ra = _mm256_shuffle_epi8((__m256i)a, reverse), rb = _mm256_shuffle_epi8((__m256i)b, reverse);
    for (int p = 0; p < 4; ++p) {
      __m128i shift = _mm_cvtsi32_si128(7 - p);
      planes[2 * p] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_sll_epi16(ra, shift)));
      planes[2 * p + 1] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_sll_epi16(rb, shift)));
    }
  }

  // As Narrow::put, 16 plane bytes a plane, by trading bits between two vectors rather than
  // within one: each trade (merge) swaps a bit of the bytes' index with the choice of vector in
  // six operations for two vectors, where the mirror's exchanges within a lane take six for
  // one. Addresses as bits: pixel x = x0..x6 of the block, plane P = P0, P1. A plane byte holds
  // x0..x2 inverted in its bits 0..2; vectors start as planes (0, 1) and (2, 3), each 16-byte
  // half holding the groups of one value of x4 (the half of the 32 pixels a result vector
  // stores). Two merges bring P1, then P0, into bits 1 and 0 of every byte, each followed by a
  // byte interleave that moves the bit it freed, x1 then x0, into the byte's place in the half;
  // splitting the nibbles frees x2, which a dword interleave puts in place, leaving four vectors
  // of 32 pixels in order.
  [[gnu::target("avx2")]] static inline void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n,
                                                 int16_t action) {
    // each half h: groups 2h + (0, 1, 4, 5, 8, 9, 12, 13) of the first plane, then of the second
    const __m256i pick = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 0, 1, 4, 5, 8, 9, 12, 13,  //
                                          2, 3, 6, 7, 10, 11, 14, 15, 2, 3, 6, 7, 10, 11, 14, 15);
    __m256i p01 = _mm256_blend_epi32(_mm256_shuffle_epi8(both_halves(planes), pick),
                                     _mm256_shuffle_epi8(both_halves(planes + stride), pick), 0xCC);
    __m256i p23 = _mm256_blend_epi32(_mm256_shuffle_epi8(both_halves(planes + 2 * stride), pick),
                                     _mm256_shuffle_epi8(both_halves(planes + 3 * stride), pick), 0xCC);
    merge<2>(p01, p23);  // bit 1: P1; p01 now holds x1 = 1, p23 x1 = 0
    __m256i e0 = _mm256_unpacklo_epi8(p23, p01), e1 = _mm256_unpackhi_epi8(p23, p01);  // P0 = 0, 1
    merge<1>(e0, e1);  // bit 0: P0; e0 now holds x0 = 1, e1 x0 = 0
    // x6 = 0 and 1; a byte's high nibble x2 = 0, its low one x2 = 1 (the nibbles are cleared
    // above the pixels last, where PRESET's inversion needs no clearing of its own)
    __m256i f0 = _mm256_unpacklo_epi8(e1, e0), f1 = _mm256_unpackhi_epi8(e1, e0);
    __m256i f0_high = _mm256_srli_epi16(f0, 4), f1_high = _mm256_srli_epi16(f1, 4);
    put_vector<U8x32, pixels>(screen, (U8x32)_mm256_unpacklo_epi32(f0_high, f0) & 15, 0, n, action);
    put_vector<U8x32, pixels>(screen + 32, (U8x32)_mm256_unpackhi_epi32(f0_high, f0) & 15, 32, n, action);
    put_vector<U8x32, pixels>(screen + 64, (U8x32)_mm256_unpacklo_epi32(f1_high, f1) & 15, 64, n, action);
    put_vector<U8x32, pixels>(screen + 96, (U8x32)_mm256_unpackhi_epi32(f1_high, f1) & 15, 96, n, action);
  }

  // Bit s - 1 of the bit index within every byte (s = 1 or 2) traded with the choice between a
  // and b: a keeps its bits where that bit is 0 and puts b's from there in its places where it
  // is 1; b puts a's from where it is 1 in its places where it is 0 and keeps its others.
  template <int s>
  [[gnu::target("avx2")]] static inline void merge(__m256i& a, __m256i& b) {
    const __m256i m = _mm256_set1_epi8(s == 1 ? 0x55 : 0x33);
    __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi16(a, s), b), m);
    b = _mm256_xor_si256(b, t);
    a = _mm256_xor_si256(a, _mm256_slli_epi16(t, s));
  }

  // The mirror's input for eight groups, from halves holding their planes 0 and 1 (q01: eight
  // bytes each) and 2 and 3 (q23).
  [[gnu::target("avx2")]] static inline U64x4 lanes(__m256i q01, __m256i q23) {
    constexpr char z = -128;  // a zero byte
    const __m256i from01 = _mm256_setr_epi8(z, z, 12, 4, z, z, 8, 0, z, z, 13, 5, z, z, 9, 1,  //
                                            z, z, 14, 6, z, z, 10, 2, z, z, 15, 7, z, z, 11, 3);
    const __m256i from23 = _mm256_setr_epi8(12, 4, z, z, 8, 0, z, z, 13, 5, z, z, 9, 1, z, z,  //
                                            14, 6, z, z, 10, 2, z, z, 15, 7, z, z, 11, 3, z, z);
    return (U64x4)_mm256_or_si256(_mm256_shuffle_epi8(q01, from01), _mm256_shuffle_epi8(q23, from23));
  }

  // The pixels of the first four and of the last four groups of m, its 1x1 and 2x2 block
  // exchanges done: the low and high nibbles of the full mirror, whose 4x4 exchange would move
  // the high nibbles of bytes 4..7 to the low ones of bytes 0..3 and the low nibbles of bytes
  // 0..3 to the high ones of bytes 4..7.
  [[gnu::target("avx2")]] static inline U8x32 low_pixels(U64x4 m) {
    return (U8x32)_mm256_blend_epi32((__m256i)(m >> 36), (__m256i)m, 0xAA) & 15;
  }
  [[gnu::target("avx2")]] static inline U8x32 high_pixels(U64x4 m) {
    return (U8x32)_mm256_blend_epi32((__m256i)(m >> 4), (__m256i)(m << 32), 0xAA) & 15;
  }

  // A plane's 16 bytes in both halves.
  [[gnu::target("avx2")]] static inline __m256i both_halves(const uint8_t* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }

  // A row's last 64 pixels, or a row of no more, when that is all that is left after its whole
  // blocks: half a block's work (a store by the byte mask, a put mirroring one vector).
  struct Tail {
    static constexpr int pixels = 64;
    static constexpr int groups = 8;

    // As Narrow::to_planes.
    [[gnu::target("avx2")]] static inline void to_planes(const uint8_t* px, int lo, int hi, uint8_t* out,
                                                         ptrdiff_t stride) {
      uint32_t planes[8];
      byte_mask_planes(px, lo, hi, planes);
      for (int p = 0; p < 4; ++p) {
        std::memcpy(out + p * stride, &planes[2 * p], 4);
        std::memcpy(out + p * stride + 4, &planes[2 * p + 1], 4);
      }
    }

    // As Avx2::put, 8 plane bytes a plane.
    [[gnu::target("avx2")]] static inline void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n,
                                                   int16_t action) {
      __m256i q01 = _mm256_blend_epi32(broadcast(planes), broadcast(planes + stride), 0xCC);
      __m256i q23 = _mm256_blend_epi32(broadcast(planes + 2 * stride), broadcast(planes + 3 * stride), 0xCC);
      U64x4 m = mirror_small_blocks(lanes(q01, q23));
      put_vector<U8x32, pixels>(screen, low_pixels(m), 0, n, action);
      put_vector<U8x32, pixels>(screen + 32, high_pixels(m), 32, n, action);
    }

    // A plane's eight bytes in each 8-byte quarter.
    [[gnu::target("avx2")]] static inline __m256i broadcast(const uint8_t* p) {
      int64_t q;
      std::memcpy(&q, p, 8);
      return _mm256_set1_epi64x(q);
    }
  };
};

// The avx2 kernel's put in blocks of 256 pixels: a plane's 32 bytes, two blocks of Avx2's,
// in one vector, the planes in four vectors that the trades pair as they are (Avx2::put needs
// six operations to pair two planes' halves across its two vectors). Its 16-byte halves hold
// the two 128-pixel halves (x7 in the bits of Avx2::put), so one qword permutation of each of
// four vectors brings x4 to the halves: 32 vector operations for 128 pixels where Avx2::put
// takes 36. What is left of a row after its whole blocks goes through Avx2::put, or its tail.
struct Avx2Put {
  static constexpr int pixels = 256;
  static constexpr int groups = 32;

  [[gnu::target("avx2")]] static inline void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n,
                                                 int16_t action) {
    __m256i q0 = load<__m256i>(planes), q1 = load<__m256i>(planes + stride);
    __m256i q2 = load<__m256i>(planes + 2 * stride), q3 = load<__m256i>(planes + 3 * stride);
    Avx2::merge<2>(q0, q2);  // bit 1: P1; q0, q1 now hold x1 = 1, q2, q3 x1 = 0
    Avx2::merge<2>(q1, q3);
    Avx2::merge<1>(q0, q1);  // bit 0: P0; q0, q2 now hold x0 = 1, q1, q3 x0 = 0
    Avx2::merge<1>(q2, q3);
    // x1 into the bytes' place (x6 = 0, 1), then x0 (x5 = 0, 1)
    __m256i d00 = _mm256_unpacklo_epi8(q3, q1), d01 = _mm256_unpackhi_epi8(q3, q1);  // x0 = 0
    __m256i d10 = _mm256_unpacklo_epi8(q2, q0), d11 = _mm256_unpackhi_epi8(q2, q0);  // x0 = 1
    // halves: x7 traded for x4, the top bit of the bytes' place
    __m256i e[4] = {_mm256_unpacklo_epi8(d00, d10), _mm256_unpackhi_epi8(d00, d10),  // x6 = 0: x5 = 0, 1
                    _mm256_unpacklo_epi8(d01, d11), _mm256_unpackhi_epi8(d01, d11)};
    for (int i = 0; i < 4; ++i) {
      __m256i f = _mm256_permute4x64_epi64(e[i], 0xD8), f_high = _mm256_srli_epi16(f, 4);
      int at = 32 * i;  // x5, x6; then x7 = 0, 1
      put_vector<U8x32, pixels>(screen + at, (U8x32)_mm256_unpacklo_epi32(f_high, f) & 15, at, n, action);
      put_vector<U8x32, pixels>(screen + at + 128, (U8x32)_mm256_unpackhi_epi32(f_high, f) & 15, at + 128, n, action);
    }
  }

  // The rest of a row, 128 pixels or fewer.
  struct Tail {
    static constexpr int pixels = 128;
    static constexpr int groups = 16;
    [[gnu::target("avx2")]] static inline void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n,
                                                   int16_t action) {
      if (n <= Avx2::Tail::pixels) return Avx2::Tail::put(planes, stride, screen, n, action);
      Avx2::put(planes, stride, screen, n, action);
    }
  };
};

// ---- 128 pixels in 32-byte vectors with the GF(2) affine transform ----------------------------

// For processors with AVX2 and GFNI but no AVX-512 (most of the recent ones without it): the
// affine step on 32-byte vectors needs no more than that, and does the mirror in one
// instruction, as in Affine. Its constant decides which byte of a lane each plane lands in, or
// none, so a store packs four groups' planes into two vectors and a put needs no mask after.
// Its shuffles stay within 16-byte halves, but for one qword permutation of each of a store's
// two vectors. Targets and inlining as for Affine.
struct Avx2Affine {
  static constexpr int pixels = 128;
  static constexpr int groups = 16;

  // The affine step of every lane, `k` its constant (see Affine::mirror): byte i of the result
  // bit b is the parity of lane byte 7 - b AND byte i of k.
  [[gnu::target("avx2,gfni")]] static inline __m256i affine(__m256i lanes, __m256i k) {
    return _mm256_gf2p8affine_epi64_epi8(k, lanes, 0);
  }

  // As Narrow::to_planes, 16 bytes a plane. Lane bytes are pixels, so a constant byte 1 << p
  // puts plane p there, the leftmost pixel in bit 7 (bits 4..7 of the pixels are never read).
  [[gnu::target("avx2,gfni")]] static inline void to_planes(const uint8_t* px, int lo, int hi, uint8_t* out,
                                                             ptrdiff_t stride) {
    U8x32 x0 = load<U8x32>(px), x1 = load<U8x32>(px + 32), x2 = load<U8x32>(px + 64), x3 = load<U8x32>(px + 96);
    if (lo != 0 || hi != pixels) {
      x0 = keep_range(x0, 0, lo, hi);
      x1 = keep_range(x1, 32, lo, hi);
      x2 = keep_range(x2, 64, lo, hi);
      x3 = keep_range(x3, 96, lo, hi);
    }
    // a group's plane p into lane byte p, or p + 4; the other four bytes 0
    const __m256i low = _mm256_set1_epi64x(0x0000000008040201LL), high = _mm256_set1_epi64x(0x0804020100000000LL);
    // lanes: groups (0, 4), (1, 5), (2, 6), (3, 7) in v0, eight more in v1
    __m256i v0 = _mm256_or_si256(affine((__m256i)x0, low), affine((__m256i)x1, high));
    __m256i v1 = _mm256_or_si256(affine((__m256i)x2, low), affine((__m256i)x3, high));
    // each half's dword p: plane p of its four groups
    const __m256i by_plane = _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15,  //
                                              0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15);
    v0 = _mm256_shuffle_epi8(v0, by_plane);
    v1 = _mm256_shuffle_epi8(v1, by_plane);
    // halves: planes 0 and 1 (w01), 2 and 3 (w23), their groups in the order 0, 1, 4, 5, 8, 9,
    // 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, which the last shuffle sorts
    __m256i w01 = _mm256_permute4x64_epi64(_mm256_unpacklo_epi32(v0, v1), 0xD8);
    __m256i w23 = _mm256_permute4x64_epi64(_mm256_unpackhi_epi32(v0, v1), 0xD8);
    const __m256i in_order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    w01 = _mm256_shuffle_epi8(w01, in_order);
    w23 = _mm256_shuffle_epi8(w23, in_order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(w01));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + stride), _mm256_extracti128_si256(w01, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * stride), _mm256_castsi256_si128(w23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * stride), _mm256_extracti128_si256(w23, 1));
  }

  // As Narrow::put, 16 plane bytes a plane. Each plane is loaded into both halves, so that every
  // step but the affine one is an in-lane interleave or shuffle: a dword per group holding its
  // planes 3, 2, 1, 0, moved into lane bytes 4..7 with bytes 0..3 cleared, which the mirror
  // then turns into the group's pixels with nothing above bit 3.
  [[gnu::target("avx2,gfni")]] static inline void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n,
                                                       int16_t action) {
    __m256i b0 = both_halves(planes), b1 = both_halves(planes + stride);
    __m256i b2 = both_halves(planes + 2 * stride), b3 = both_halves(planes + 3 * stride);
    // byte pairs (plane 1, plane 0) and (3, 2) of groups 0..7 and 8..15
    __m256i u10 = _mm256_unpacklo_epi8(b1, b0), v10 = _mm256_unpackhi_epi8(b1, b0);
    __m256i u32 = _mm256_unpacklo_epi8(b3, b2), v32 = _mm256_unpackhi_epi8(b3, b2);
    // dword g of each: planes 3, 2, 1, 0 of group g of groups 0..3, 4..7, 8..11, 12..15
    __m256i e[4] = {_mm256_unpacklo_epi16(u32, u10), _mm256_unpackhi_epi16(u32, u10), _mm256_unpacklo_epi16(v32, v10),
                    _mm256_unpackhi_epi16(v32, v10)};
    constexpr char z = -128;  // a zero byte
    const __m256i to_lanes = _mm256_setr_epi8(z, z, z, z, 0, 1, 2, 3, z, z, z, z, 4, 5, 6, 7,  //
                                              z, z, z, z, 8, 9, 10, 11, z, z, z, z, 12, 13, 14, 15);
    const __m256i mirror = _mm256_set1_epi64x(0x0102040810204080LL);
    for (int i = 0; i < 4; ++i) {
      U8x32 px = (U8x32)affine(_mm256_shuffle_epi8(e[i], to_lanes), mirror);
      put_vector<U8x32, pixels>(screen + 32 * i, px, 32 * i, n, action);
    }
  }

  // A plane's 16 bytes in both halves.
  [[gnu::target("avx2,gfni")]] static inline __m256i both_halves(const uint8_t* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }

  // A row's last 32 pixels, when no more than that is left after its whole blocks: a quarter of
  // a block's work where a whole block overlapping the one before would redo up to 112 pixels
  // (a 400-pixel row is three blocks and 16 pixels).
  struct Tail {
    static constexpr int pixels = 32;
    static constexpr int groups = 4;

    // As Narrow::to_planes, 4 bytes a plane.
    [[gnu::target("avx2,gfni")]] static inline void to_planes(const uint8_t* px, int lo, int hi, uint8_t* out,
                                                               ptrdiff_t stride) {
      U8x32 x = load<U8x32>(px);
      if (lo != 0 || hi != pixels) x = keep_range(x, 0, lo, hi);
      // lane g: plane p of group g in byte p; then in each half, word p: plane p of its two groups
      __m256i v = affine((__m256i)x, _mm256_set1_epi64x(0x0000000008040201LL));
      const __m256i by_plane = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15,  //
                                                0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
      v = _mm256_shuffle_epi8(v, by_plane);
      // dword p: plane p of groups 0..3
      __m128i planes = _mm_unpacklo_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
      uint32_t p0 = static_cast<uint32_t>(_mm_cvtsi128_si32(planes));
      uint32_t p1 = static_cast<uint32_t>(_mm_extract_epi32(planes, 1));
      uint32_t p2 = static_cast<uint32_t>(_mm_extract_epi32(planes, 2));
      uint32_t p3 = static_cast<uint32_t>(_mm_extract_epi32(planes, 3));
      std::memcpy(out, &p0, 4);
      std::memcpy(out + stride, &p1, 4);
      std::memcpy(out + 2 * stride, &p2, 4);
      std::memcpy(out + 3 * stride, &p3, 4);
    }

    // As Avx2Affine::put, 4 plane bytes a plane.
    [[gnu::target("avx2,gfni")]] static inline void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen,
                                                         int n, int16_t action) {
      __m128i q0 = plane(planes), q1 = plane(planes + stride), q2 = plane(planes + 2 * stride);
      __m128i q3 = plane(planes + 3 * stride);
      // dword g: planes 3, 2, 1, 0 of group g, in both halves
      __m128i e = _mm_unpacklo_epi16(_mm_unpacklo_epi8(q3, q2), _mm_unpacklo_epi8(q1, q0));
      constexpr char z = -128;  // a zero byte
      const __m256i to_lanes = _mm256_setr_epi8(z, z, z, z, 0, 1, 2, 3, z, z, z, z, 4, 5, 6, 7,  //
                                                z, z, z, z, 8, 9, 10, 11, z, z, z, z, 12, 13, 14, 15);
      __m256i lanes = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(e), to_lanes);
      U8x32 px = (U8x32)affine(lanes, _mm256_set1_epi64x(0x0102040810204080LL));
      put_vector<U8x32, pixels>(screen, px, 0, n, action);
    }

    // A plane's four bytes.
    [[gnu::target("avx2,gfni")]] static inline __m128i plane(const uint8_t* p) {
      int32_t q;
      std::memcpy(&q, p, 4);
      return _mm_cvtsi32_si128(q);
    }
  };
};

#endif

// ---- rows ---------------------------------------------------------------------------------------

inline constexpr ptrdiff_t k_screen_bytes = ptrdiff_t{k_screen_width} * k_screen_height;

// A store: the image's pixel (0, 0) lies at physical (left, top); columns v_lo..v_hi-1 of its
// rows are on the screen.
struct StoreJob {
  const uint8_t* screen;  // the framebuffer's first pixel
  int left, top, w, h, bpr, v_lo, v_hi;
  uint8_t* out;           // the first plane row
  const uint8_t* end;     // one past the image's last byte
};

// The planes of one block of row `r` whose first pixel is image column `at`, `row_at` the
// framebuffer offset of the row's column 0 (it may lie off the screen). Pixels off the screen
// or past the image's right end read as 0.
template <typename Kernel>
[[gnu::always_inline]] inline void store_block(const StoreJob& j, ptrdiff_t row_at, int at, uint8_t* dst) {
  constexpr int n = Kernel::pixels;
  static constexpr uint8_t zeros[n] = {};
  int lo = std::max(j.v_lo - at, 0), hi = std::min(j.v_hi - at, n);
  ptrdiff_t from = row_at + at;
  if (lo >= hi) {
    Kernel::to_planes(zeros, 0, n, dst, j.bpr);
  } else if ((lo == 0 && hi == n) || (from >= 0 && from + n <= k_screen_bytes)) {
    Kernel::to_planes(j.screen + from, lo, hi, dst, j.bpr);  // whole, or cut to lo..hi
  } else {
    // a block sticking out of the framebuffer's memory (top left, bottom right corner)
    uint8_t staged[n] = {};
    std::memcpy(staged + lo, j.screen + (from + lo), static_cast<size_t>(hi - lo));
    Kernel::to_planes(staged, 0, n, dst, j.bpr);
  }
}

// The rest of row `r` (plane bytes g.. of plane_row; g < bpr) in one block ending at the row's
// end, overlapping the blocks before with the same bytes, or, in a row narrower than a block,
// past it.
template <typename Block>
[[gnu::always_inline]] inline void store_row_end(const StoreJob& j, ptrdiff_t row_at, uint8_t* plane_row) {
  constexpr int groups = Block::groups;
  if (j.bpr >= groups) {
    store_block<Block>(j, row_at, 8 * (j.bpr - groups), plane_row + j.bpr - groups);
  } else if (j.end - plane_row >= 3 * j.bpr + groups) {
    // each plane's surplus bytes land on the next plane (or the next row), which is written
    // after them
    store_block<Block>(j, row_at, 0, plane_row);
  } else {
    // the image's last plane row, which has nothing after it: converted in a buffer with room
    // for the last plane's surplus
    uint8_t planes[4 * groups];
    store_block<Block>(j, row_at, 0, planes);
    std::memcpy(plane_row, planes, static_cast<size_t>(4 * j.bpr));
  }
}

// As store_row_end, in a kernel's smaller tail block when the rest fits in it.
template <typename Kernel>
[[gnu::always_inline]] inline void store_rest(const StoreJob& j, ptrdiff_t row_at, uint8_t* plane_row, int g) {
  if constexpr (requires { typename Kernel::Tail; }) {
    if (j.bpr - g <= Kernel::Tail::groups) return store_row_end<typename Kernel::Tail>(j, row_at, plane_row);
  }
  store_row_end<Kernel>(j, row_at, plane_row);
}

// (The job is copied, and the whole blocks of rows wholly on the screen converted first in a
// loop of their own, for the reasons given at put_rows_with; there each row's last block too,
// which took a 400-pixel store 6 to 14 % less time than a second pass over the rows for it.)
template <typename Kernel>
[[gnu::always_inline]] inline void store_rows(const StoreJob job) {
  const StoreJob& j = job;
  constexpr int n = Kernel::pixels, groups = Kernel::groups;
  // rows wholly on the screen have whole blocks that need no clipping
  const bool unclipped = j.v_lo == 0 && j.v_hi == j.w;
  const int whole = unclipped ? std::min(j.w / n, j.bpr / groups) * groups : 0;  // plane bytes
  if (whole > 0) {
    int r0 = std::clamp(-j.top, 0, j.h), r1 = std::clamp(k_screen_height - j.top, r0, j.h);
    uint8_t* plane_row = j.out + ptrdiff_t{r0} * 4 * j.bpr;
    const uint8_t* screen_row = j.screen + (ptrdiff_t{j.top + r0} * k_screen_width + j.left);
    for (int r = r0; r < r1; ++r, plane_row += 4 * j.bpr, screen_row += k_screen_width) {
      for (int g = 0; g < whole; g += groups) Kernel::to_planes(screen_row + 8 * g, 0, n, plane_row + g, j.bpr);
      // the row's last block while its pixels are at hand
      if (whole < j.bpr) store_rest<Kernel>(j, ptrdiff_t{j.top + r} * k_screen_width + j.left, plane_row, whole);
    }
  }
  // the rows that loop completed
  const int done_lo = whole > 0 ? std::clamp(-j.top, 0, j.h) : 0;
  const int done_hi = whole > 0 ? std::clamp(k_screen_height - j.top, done_lo, j.h) : 0;
  uint8_t* plane_row = j.out;
  for (int r = 0; r < j.h; ++r, plane_row += 4 * j.bpr) {
    if (r >= done_lo && r < done_hi) continue;
    int y = j.top + r;
    if (y < 0 || y >= k_screen_height || j.v_lo >= j.v_hi) {
      std::memset(plane_row, 0, static_cast<size_t>(4 * j.bpr));  // off-screen rows read as 0
      continue;
    }
    ptrdiff_t row_at = ptrdiff_t{y} * k_screen_width + j.left;
    int g = whole;
    for (; g + groups <= j.bpr; g += groups) store_block<Kernel>(j, row_at, 8 * g, plane_row + g);
    if (g < j.bpr) store_rest<Kernel>(j, row_at, plane_row, g);
  }
}

// A put of a w x h image wholly on the screen at physical (left, top).
struct PutJob {
  uint8_t* screen;
  int left, top, w, h, bpr;
  const uint8_t* in;   // the first plane row
  const uint8_t* end;  // one past the image's last byte
  int16_t action;
};

// The partial last block of every row, past its `whole` pixels in whole blocks.
template <typename Block, int16_t action>
[[gnu::always_inline]] inline void put_partial_blocks(const PutJob& j, int whole) {
  constexpr int n = Block::pixels, groups = Block::groups;
  const ptrdiff_t first_at = ptrdiff_t{j.top} * k_screen_width + j.left;
  const int count = j.w - whole;
  uint8_t padded[4 * groups] = {};
  const uint8_t* plane_row = j.in;
  for (int r = 0; r < j.h; ++r, plane_row += 4 * j.bpr) {
    ptrdiff_t at = first_at + ptrdiff_t{r} * k_screen_width + whole;
    const uint8_t* planes = plane_row + whole / 8;
    ptrdiff_t stride = j.bpr;
    if (j.end - planes < 3 * j.bpr + groups) {
      // the image's last plane row ends before a block's worth of bytes
      int bytes = std::min(groups, j.bpr - whole / 8);
      for (int p = 0; p < 4; ++p) std::memcpy(padded + p * groups, planes + p * j.bpr, static_cast<size_t>(bytes));
      planes = padded, stride = groups;
    }
    if (at + n <= k_screen_bytes) {
      Block::put(planes, stride, j.screen + at, count, action);
    } else {
      // a partial block at the framebuffer's end: put through a copy
      uint8_t staged[n] = {};
      std::memcpy(staged, j.screen + at, static_cast<size_t>(count));
      Block::put(planes, stride, staged, count, action);
      std::memcpy(j.screen + at, staged, static_cast<size_t>(count));
    }
  }
}

// The job is copied so that its fields stay in registers across the pixel stores (which may
// alias anything); the action is a constant, so each block's combine has no branch. The whole
// blocks of every row go first, in a loop of their own: with the partial blocks' cases in the
// same loop, the whole-screen put ran a quarter slower.
template <typename Kernel, int16_t action>
[[gnu::always_inline]] inline void put_rows_with(const PutJob job) {
  const PutJob& j = job;
  constexpr int n = Kernel::pixels;
  const int whole = j.w / n * n;  // pixels in whole blocks, each row
  const ptrdiff_t first_at = ptrdiff_t{j.top} * k_screen_width + j.left;
  if (whole > 0) {
    const uint8_t* plane_row = j.in;
    uint8_t* screen_row = j.screen + first_at;
    for (int r = 0; r < j.h; ++r, plane_row += 4 * j.bpr, screen_row += k_screen_width)
      for (int at = 0; at < whole; at += n) Kernel::put(plane_row + at / 8, j.bpr, screen_row + at, n, action);
  }
  if (whole == j.w) return;
  // the last block of each row is partial: only its pixels change (put by a kernel's smaller
  // tail block when they fit in it)
  if constexpr (requires { typename Kernel::Tail; }) {
    if (j.w - whole <= Kernel::Tail::pixels) return put_partial_blocks<typename Kernel::Tail, action>(j, whole);
  }
  put_partial_blocks<Kernel, action>(j, whole);
}

template <typename Kernel>
[[gnu::always_inline]] inline void put_rows(const PutJob& j) {
  switch (j.action) {
    case _GOR: return put_rows_with<Kernel, _GOR>(j);
    case _GAND: return put_rows_with<Kernel, _GAND>(j);
    case _GPRESET: return put_rows_with<Kernel, _GPRESET>(j);
    case _GXOR: return put_rows_with<Kernel, _GXOR>(j);
    default: return put_rows_with<Kernel, _GPSET>(j);
  }
}

}  // namespace platform::planes

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform::planes {

// The row conversions of every kernel, the fastest first, and whether this processor runs them;
// the library uses the first it can. For the tests and benchmarks, which check and time each.
struct RowConversion {
  const char* name;
  bool supported;
  void (*store)(const StoreJob&);
  void (*put)(const PutJob&);
};
std::span<const RowConversion> row_conversions();

// The one the library uses: the first this processor runs, unless the environment variable
// QUORLITH_IMAGE_KERNEL names another it runs (for measurement and tests). Read once, at the
// first image operation; a name it cannot use is reported on stderr then, and ignored.
const RowConversion& chosen_row_conversion();

// The choice itself: the first supported of `list`, or the one `forced` names (null or empty:
// none). A name not in the list, or of a kernel not supported, is ignored, and `complaint` set
// to a line saying so.
const RowConversion& pick_row_conversion(std::span<const RowConversion> list, const char* forced,
                                         std::string& complaint);

}  // namespace platform::planes
