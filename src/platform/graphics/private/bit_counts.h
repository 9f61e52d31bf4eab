// The bits set in a byte, counted when compiled: at run time std::popcount is a call into the
// compiler's library on the baseline x86-64, which has no popcount instruction, and took an
// eighth of a typed key's time. For the pixels a glyph row or a line style lets through.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace platform::gfx {

constexpr std::array<uint8_t, 256> make_bit_counts() {
  std::array<uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(std::popcount(b));
  return t;
}
inline constexpr std::array<uint8_t, 256> k_bit_counts = make_bit_counts();

inline int bits_set(uint16_t v) { return k_bit_counts[v & 0xFF] + k_bit_counts[v >> 8]; }

}  // namespace platform::gfx
