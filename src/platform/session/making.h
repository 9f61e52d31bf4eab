// The making of a drawing: the input of every run of the program that led to it, each from its
// power-on to the moment the file keeps, with the files those runs opened, so that a replay shows
// the drawing being made and ends on the saved picture. A saved file carries it in a second
// private chunk, beside the session.
//
// - A run that opened a saved file carries that file's making before its own, so the making
//   covers every session that led to the picture; each open keeps what it opened (the file's
//   session chunk, or a foreign picture as far as the drawing area shows it), so a replay needs
//   no other file.
// - Everything typed is in it, text typed and deleted again included.
// - Reading it is bounded and checked whole: a damaged chunk is refused with its reason and the
//   picture and session of the file open all the same.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/session/picture.h"

namespace platform {

struct Machine;
class InputRecord;
struct OpenedFile;

// The chunk's type: ancillary, private, unsafe to copy (an editor that changes the picture drops
// it, as it drops the session).
inline constexpr char k_making_chunk[5] = "qoMK";
// The payload's format version; a newer one is refused.
inline constexpr uint16_t k_making_version = 1;
// The largest payload a file holds; beyond it a save leaves out the oldest runs (each run begins
// with what it opened, so the rest still replays).
inline constexpr size_t k_max_making_payload = size_t{7} << 20;

// What one open of a run opened.
struct MakingFile {
  enum class Kind : uint8_t { unread = 0, session = 1, picture = 2 };
  Kind kind = Kind::unread;       // unread: the file could not be read, the open was refused
  std::string name;               // the file's own name, for messages
  std::vector<uint8_t> session;   // session: its chunk payload as the file held it
  Picture picture;                // picture: cropped to the drawing area's inside
  bool operator==(const MakingFile&) const = default;
};

// One run of the program: power-on to end_ns.
struct MakingRun {
  int64_t seed = 0;            // the time of day at power-on, in seconds
  double cost_scale = 1.0;     // --speed
  bool mouse_installed = true;
  uint16_t mouse_buttons = 2;
  uint64_t end_ns = 0;         // the emulated time of the session the file keeps
  std::vector<uint8_t> input;  // the input record's bytes (InputRecord), power-on to end_ns
  std::vector<MakingFile> files;  // what the record's open events opened, the n-th the n-th
  bool operator==(const MakingRun&) const = default;
};

struct Making {
  std::vector<MakingRun> runs;  // oldest first; the last is the run that saved the file
  // All runs end to end: the length of a replay.
  uint64_t length_ns() const;
  bool operator==(const Making&) const = default;
};

// The chunk payload: "QRLM", u16 version, u16 zero, u32 length and u32 CRC-32 of the raw bytes,
// then the raw bytes zlib-compressed (see making.cpp).
std::vector<uint8_t> encode_making(const Making& making);
// Reads a payload back, every length, count and value checked; false with the reason ("it is
// damaged (...)", "it is from a newer Quorlith") and `out` untouched.
bool decode_making(std::span<const uint8_t> payload, Making& out, std::string& error);
// The payload of `making`, leaving out its oldest runs until it fits k_max_making_payload;
// `left_out` counts them. Empty when even the last run alone does not fit.
std::vector<uint8_t> encode_fitting_making(const Making& making, size_t& left_out);

// The recording side: the run's settings at power-on, the files its opens read, the makings they
// carried. The input itself is the captures' record.
class MakingRecorder {
 public:
  // After the machine is configured (its seed, speed and mouse), before the program runs.
  MakingRecorder(const Machine& m, const InputRecord& record);

  // The file an open read (in the order of the record's open events), or nullptr when it could
  // not be read. A picture is kept as far as the drawing area `area_w` by `area_h` shows it.
  void opened(const std::string& path, const OpenedFile* file, int area_w, int area_h);
  // The making of the session as it stood at end_ns.
  Making making_at(uint64_t end_ns) const;

 private:
  const InputRecord& record_;
  std::vector<MakingRun> carried_;
  MakingRun run_;  // this run, its input left to the record
};

}  // namespace platform
