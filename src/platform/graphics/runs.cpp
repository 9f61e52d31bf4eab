// Long runs of one byte value (the rows of filled rectangles, ellipses and flood fills). The C
// library's memset calls for runs of a few hundred bytes scattered down the screen took twice
// as long as a loop of aligned 32-byte stores (each store that misses the first-level cache
// holds a slot until its line arrives, so fewer, wider ones finish sooner), so processors with
// AVX2 take the loop; the others memset. Before a run is written it is read, so that a figure
// drawn again over itself writes nothing and marks no row changed: 32 bytes a step with AVX2,
// stopping at the first that differs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/graphics/private/raster.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUORLITH_AVX2_RUNS 1
#endif

namespace platform::raster {

namespace {

using FillRun = void (*)(uint8_t*, size_t, uint8_t);
using RunHolds = bool (*)(const uint8_t*, size_t, uint8_t);

void fill_with_memset(uint8_t* p, size_t n, uint8_t value) { std::memset(p, value, n); }

bool holds_by_words(const uint8_t* p, size_t n, uint8_t value) {
  const uint64_t v = 0x0101010101010101ULL * value;
  for (size_t x = 0; x + 8 <= n; x += 8) {
    uint64_t w;
    std::memcpy(&w, p + x, 8);
    if (w != v) return false;
  }
  uint64_t last;  // n >= 8: the last word, overlapping the one before
  std::memcpy(&last, p + n - 8, 8);
  return last == v;
}

#if defined(QUORLITH_AVX2_RUNS)
// n >= 32: an unaligned store at each end, aligned ones between (overlapping the ends).
[[gnu::target("avx2")]] void fill_with_avx2(uint8_t* p, size_t n, uint8_t value) {
  const __m256i v = _mm256_set1_epi8(static_cast<char>(value));
  uint8_t* const end = p + n;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  auto* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t{31});
  for (; at + 32 <= end; at += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(at), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
}

[[gnu::target("avx2")]] __m256i equal_at(const uint8_t* at, __m256i v) {
  return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), v);
}

// n >= 32: 128 bytes a step (four loads in flight, one test), then 32 at a time, the last 32
// overlapping the ones before.
[[gnu::target("avx2")]] bool holds_with_avx2(const uint8_t* p, size_t n, uint8_t value) {
  const __m256i v = _mm256_set1_epi8(static_cast<char>(value));
  size_t x = 0;
  for (; x + 128 <= n; x += 128) {
    const __m256i all = _mm256_and_si256(_mm256_and_si256(equal_at(p + x, v), equal_at(p + x + 32, v)),
                                         _mm256_and_si256(equal_at(p + x + 64, v), equal_at(p + x + 96, v)));
    if (_mm256_movemask_epi8(all) != -1) return false;
  }
  for (; x + 32 <= n; x += 32) {
    if (_mm256_movemask_epi8(equal_at(p + x, v)) != -1) return false;
  }
  return x == n || _mm256_movemask_epi8(equal_at(p + n - 32, v)) == -1;
}
#endif

FillRun pick_fill_run() {
#if defined(QUORLITH_AVX2_RUNS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return fill_with_avx2;
#endif
  return fill_with_memset;
}

RunHolds pick_run_holds() {
#if defined(QUORLITH_AVX2_RUNS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return holds_with_avx2;
#endif
  return holds_by_words;
}

}  // namespace

void fill_long_run(uint8_t* p, size_t n, uint8_t value) {
  static const FillRun fill = pick_fill_run();
  fill(p, n, value);
}

bool long_run_holds(const uint8_t* p, size_t n, uint8_t value) {
  static const RunHolds holds = pick_run_holds();
  return holds(p, n, value);
}

}  // namespace platform::raster
