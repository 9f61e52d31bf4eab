// Little-endian fixed-width fields, as the session's chunks hold them: written, and read back with
// every read bounded by the data (a read past its end fails, and so does every read after it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

inline void put_fixed(std::vector<uint8_t>& out, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct FieldReader {
  explicit FieldReader(std::span<const uint8_t> d) : data(d) {}

  std::span<const uint8_t> data;
  size_t at = 0;
  bool ok = true;

  // An n-byte field (n at most 8); 0 once failed.
  uint64_t take_fixed(size_t n) {
    if (!ok || data.size() - at < n) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{data[at + i]} << (8 * i);
    at += n;
    return v;
  }
  // The next n bytes as they stand; empty once failed.
  std::span<const uint8_t> take_span(size_t n) {
    if (!ok || data.size() - at < n) {
      ok = false;
      return {};
    }
    auto s = data.subspan(at, n);
    at += n;
    return s;
  }
};

}  // namespace platform
