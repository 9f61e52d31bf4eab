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
#include "platform/session/making.h"
#include "platform/session/picture.h"
#include "platform/session/snapshot.h"

namespace platform {

// The chunk's type: ancillary, private, unsafe to copy (an editor that changes the picture drops
// it, so an edited file opens as the picture it now is).
inline constexpr char k_session_chunk[5] = "qoSN";

struct OpenedFile {
  std::optional<Snapshot> session;  // the file was saved by Quorlith
  std::vector<uint8_t> session_payload;  // its chunk as the file holds it (what a making keeps)
  Picture picture;
  // A saved file's making, when it has one and it reads; else why not ("" when it has none).
  std::optional<Making> making;
  std::string making_error;
};

// Decoded pictures larger than this are refused before they are decoded.
inline constexpr uint64_t k_max_decoded_bytes = uint64_t{64} << 20;
// The host time a decode may take at most; a file that needs more is refused as damaged. Every
// file within the limits above decodes in well under a second.
inline constexpr std::chrono::milliseconds k_decode_budget{5000};

// Encodes the picture of `x1..x2` by `y1..y2` (inclusive) of the snapshot's screen with its
// palette, and the snapshot itself in the chunk (unless `with_session` is false: a bare picture),
// and its making in a second chunk when given (the oldest runs left out when it is too large).
bool encode_session_png(const Snapshot& s, int x1, int y1, int x2, int y2, std::vector<uint8_t>& png,
                        std::string& error, bool with_session = true, const Making* making = nullptr);
// Reads a PNG: the session when its chunk is there and sound, else the picture. False with the
// reason (damaged, too large, not a PNG, a damaged or newer session) and nothing else. A damaged
// making is no reason: the session opens, and `making_error` says what was wrong with it.
bool decode_session_png(const std::vector<uint8_t>& file, OpenedFile& out, std::string& error);

// Reads a whole regular file, refusing one larger than `limit` bytes by its size, and a FIFO, a
// device or a directory without waiting on it (see read_input_file).
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
               uint64_t limit = k_max_input_bytes);
}  // namespace platform
