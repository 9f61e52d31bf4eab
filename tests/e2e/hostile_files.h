// Hostile files made on the spot, so that no binary blob lies in the tree: PNGs whose picture data
// inflates far beyond what their header promises, and saved sessions taken apart into their
// globals, changed, and put together again with every length and checksum right, so that only
// the program's own checks can refuse them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostile {

// One PNG chunk: its length, type, data and CRC.
std::string png_chunk(std::string_view type, std::string_view data);

// An 8-bit indexed PNG of width x height with 16 grey palette entries whose picture data is a
// valid zlib stream of `inflated` zero bytes, in IDAT chunks of at most 1 MB. The header promises
// height * (width + 1) bytes: more is a decompression bomb, which costs about a thousandth of its
// inflated size on disk.
std::string zero_png(uint32_t width, uint32_t height, uint64_t inflated);

// One program global of a saved session, as the file carries it.
struct Global {
  std::string name;
  uint8_t width = 0;     // the file's width code: 1 s8, 2 u8, 3 s16, 4 u16, 5 u32
  uint16_t count = 0;
  std::string values;    // count values little-endian of the width's size
};

// A saved session taken apart: the PNG around its session chunk, the session's other data, and
// its globals in file order.
struct Session {
  std::string before_chunk, after_chunk;
  std::string header;    // the session chunk's first bytes, before its compressed data
  std::string raw_head;  // the decompressed data before the globals' length
  std::vector<Global> globals;

  Global* find(std::string_view name);
};

// Bytes a value of the width code takes.
size_t bytes_of(uint8_t width);

// A PNG that Quorlith saved, taken apart; nothing when it is no such file.
std::optional<Session> take_apart(const std::string& png);
// The PNG again, with every length and checksum made right.
std::string put_together(const Session& session);

}  // namespace hostile
