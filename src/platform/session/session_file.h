// Saved drawings: an indexed PNG of the drawing area's inside with the live palette, carrying the
// whole session in a private ancillary chunk; and reading any PNG back.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/input_file.h"
#include "platform/session/snapshot.h"

namespace platform {

// The chunk's type: ancillary, private, unsafe to copy (an editor that changes the picture drops
// it, so an edited file opens as the picture it now is).
inline constexpr char k_session_chunk[5] = "qoSN";

// A picture to draw into the drawing area: palette indices when `indexed` (its own palette of at
// most 16 colours), else 8-bit RGBA.
struct Picture {
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<uint8_t> pixels;  // indexed: one index a pixel; else four bytes a pixel
  std::vector<std::array<uint8_t, 3>> palette;
};

struct OpenedFile {
  std::optional<Snapshot> session;  // the file was saved by Quorlith
  Picture picture;
};

// Decoded pictures larger than this are refused before they are decoded.
inline constexpr uint64_t k_max_decoded_bytes = uint64_t{64} << 20;
// The host time a decode may take at most; a file that needs more is refused as damaged. Every
// file within the limits above decodes in well under a second.
inline constexpr std::chrono::milliseconds k_decode_budget{5000};

// Encodes the picture of `x1..x2` by `y1..y2` (inclusive) of the snapshot's screen with its
// palette, and the snapshot itself in the chunk (unless `with_session` is false: a bare picture).
bool encode_session_png(const Snapshot& s, int x1, int y1, int x2, int y2, std::vector<uint8_t>& png,
                        std::string& error, bool with_session = true);
// Reads a PNG: the session when its chunk is there and sound, else the picture. False with the
// reason (damaged, too large, not a PNG, a damaged or newer session) and nothing else.
bool decode_session_png(const std::vector<uint8_t>& file, OpenedFile& out, std::string& error);

// Reads a whole regular file, refusing one larger than `limit` bytes by its size, and a FIFO, a
// device or a directory without waiting on it (see read_input_file).
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
               uint64_t limit = k_max_input_bytes);
}  // namespace platform
