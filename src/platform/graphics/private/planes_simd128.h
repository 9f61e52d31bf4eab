// The page's image kernel: 64 pixels at a time in WebAssembly's 16-byte vectors (SIMD128,
// which every current browser runs). The page is built for them (-msimd128), so this is its
// vector kernel, with `Narrow` beside it as the portable one. Layouts and shared helpers are
// planes.h's.
//
// The browsers compile each shuffle on its own, and V8 (Chromium's engine) turns only some into
// one instruction: byte, word and dword interleaves and dword picks; others become two byte
// shuffles with their masks built anew each time. So this kernel moves bytes with those alone,
// and does less of the mirror than the others: a group's four plane bytes sit in one dword
// (planes 3, 2, 1, 0 in its bytes 0..3), and the mirror's first two exchanges, which stay
// within a dword, turn them into the group's pixels packed two a byte: pixel k in the high
// nibble of byte k, pixel k + 4 in the low one. The third exchange would only move nibbles
// between a lane's two dwords, which the packing and the split into pixels do anyway. Both
// directions use the same two exchanges (each is its own inverse, and they commute).
#pragma once

#include "platform/graphics/private/planes.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#define QUORLITH_SIMD128_PLANES 1

namespace platform::planes {

struct Simd128 {
  static constexpr int pixels = 64;
  static constexpr int groups = 8;

  // The mirror's exchanges of 1x1 and 2x2 bit blocks (see planes.h's mirror), within dwords.
  [[gnu::always_inline]] static U64x2 two_exchanges(U64x2 x) {
    U64x2 t = (x ^ (x >> 9)) & 0x0055005500550055ULL;
    x = x ^ t ^ (t << 9);
    t = (x ^ (x >> 18)) & 0x0000333300003333ULL;
    return x ^ t ^ (t << 18);
  }

  // As Narrow::to_planes. Each group's pixels packed into a dword, then its plane bytes
  // gathered from the dwords (groups 0..3 in `a`, 4..7 in `b`) by three rounds of byte
  // interleaves: the first pairs group g with g + 4, the second with g + 2, the third g + 1.
  [[gnu::always_inline]] static void to_planes(const uint8_t* px, int lo, int hi, uint8_t* out, ptrdiff_t stride) {
    U8x16 c[4];
    for (int i = 0; i < 4; ++i) {
      c[i] = load<U8x16>(px + 16 * i) & 15;
      if (lo != 0 || hi != pixels) c[i] = keep_range(c[i], 16 * i, lo, hi);
    }
    // dwords 0, 2 of each vector hold its groups' pixels 0..3, dwords 1, 3 their pixels 4..7
    v128_t a = wasm_v128_or(wasm_i32x4_shl(wasm_i32x4_shuffle((v128_t)c[0], (v128_t)c[1], 0, 2, 4, 6), 4),
                            wasm_i32x4_shuffle((v128_t)c[0], (v128_t)c[1], 1, 3, 5, 7));
    v128_t b = wasm_v128_or(wasm_i32x4_shl(wasm_i32x4_shuffle((v128_t)c[2], (v128_t)c[3], 0, 2, 4, 6), 4),
                            wasm_i32x4_shuffle((v128_t)c[2], (v128_t)c[3], 1, 3, 5, 7));
    a = (v128_t)two_exchanges((U64x2)a);
    b = (v128_t)two_exchanges((U64x2)b);
    v128_t e = interleave_low(interleave_low(a, b), interleave_high(a, b));
    v128_t f = interleave_high(interleave_low(a, b), interleave_high(a, b));
    v128_t planes32 = interleave_low(e, f), planes10 = interleave_high(e, f);  // 8 bytes a plane
    wasm_v128_store64_lane(out, planes10, 1);
    wasm_v128_store64_lane(out + stride, planes10, 0);
    wasm_v128_store64_lane(out + 2 * stride, planes32, 1);
    wasm_v128_store64_lane(out + 3 * stride, planes32, 0);
  }

  // As Narrow::put. The planes' bytes interleaved into one dword a group (groups 0..3 in `a`,
  // 4..7 in `b`), the two exchanges, then each group's packed pixels split: its pixels 0..3
  // are the high nibbles of its dword, 4..7 the low ones.
  [[gnu::always_inline]] static void put(const uint8_t* planes, ptrdiff_t stride, uint8_t* screen, int n,
                                         int16_t action) {
    v128_t q0 = wasm_v128_load64_zero(planes), q1 = wasm_v128_load64_zero(planes + stride);
    v128_t q2 = wasm_v128_load64_zero(planes + 2 * stride), q3 = wasm_v128_load64_zero(planes + 3 * stride);
    v128_t x = interleave_low(q3, q2), y = interleave_low(q1, q0);
    U64x2 a = two_exchanges((U64x2)wasm_i16x8_shuffle(x, y, 0, 8, 1, 9, 2, 10, 3, 11));
    U64x2 b = two_exchanges((U64x2)wasm_i16x8_shuffle(x, y, 4, 12, 5, 13, 6, 14, 7, 15));
    constexpr uint64_t low_nibbles = 0x0F0F0F0F0F0F0F0FULL;
    v128_t a_high = (v128_t)((a >> 4) & low_nibbles), a_low = (v128_t)(a & low_nibbles);
    v128_t b_high = (v128_t)((b >> 4) & low_nibbles), b_low = (v128_t)(b & low_nibbles);
    put_vector<U8x16, pixels>(screen, (U8x16)wasm_i32x4_shuffle(a_high, a_low, 0, 4, 1, 5), 0, n, action);
    put_vector<U8x16, pixels>(screen + 16, (U8x16)wasm_i32x4_shuffle(a_high, a_low, 2, 6, 3, 7), 16, n, action);
    put_vector<U8x16, pixels>(screen + 32, (U8x16)wasm_i32x4_shuffle(b_high, b_low, 0, 4, 1, 5), 32, n, action);
    put_vector<U8x16, pixels>(screen + 48, (U8x16)wasm_i32x4_shuffle(b_high, b_low, 2, 6, 3, 7), 48, n, action);
  }

  // Bytes 0..7 (low) or 8..15 (high) of u and v, alternately.
  [[gnu::always_inline]] static v128_t interleave_low(v128_t u, v128_t v) {
    return wasm_i8x16_shuffle(u, v, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  }
  [[gnu::always_inline]] static v128_t interleave_high(v128_t u, v128_t v) {
    return wasm_i8x16_shuffle(u, v, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  }
};

}  // namespace platform::planes

#endif
