// A snapshot of the whole session: the screen, the VGA palette, the graphics library's settings,
// the C library's random state and every program global. Taken and restored at the safe point.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/font_registry.h"
#include "platform/graphics/state.h"

namespace platform {

struct Machine;

// A font's face as a saved session names it: by its name and size, so that the file opens
// wherever the same face is registered, in whatever order and under whatever path.
struct SavedFace {
  std::string facename;
  bool vector = false;
  int16_t pixheight = 0, pixwidth = 0;
  bool operator==(const SavedFace&) const = default;
};

struct Snapshot {
  std::vector<uint8_t> screen;  // k_screen_width * k_screen_height palette indices
  std::array<uint32_t, 16> palette{};
  DrawingSettings drawing;
  FontSettings font;  // its face as an index among the registered fonts, -1 for none
  // The current font's face by name and size: what a saved file keeps in place of the index. A
  // file read back has only this until fit_font finds the face among the registered ones.
  std::optional<SavedFace> face;
  uint32_t random_seed = 1;
  std::vector<uint8_t> program;  // the program's globals, whole scope
  // The emulated time it was taken at (no file keeps it: a save's making ends there).
  uint64_t taken_ns = 0;
};

Snapshot take_snapshot(const Machine& m);
// Brings a snapshot taken of this machine up to date, as take_snapshot would take it now: of the
// screen only the rows changed since Framebuffer::changes was `since` (when it was taken) are
// copied, the other rows being as it holds them.
void retake_snapshot(const Machine& m, Snapshot& s, uint64_t since);
// The same for the picture alone: the screen (so), the palette and the time taken.
void retake_picture(const Machine& m, Snapshot& s, uint64_t since);
// Sets the font index of a snapshot read from a file: the registered face of the same name and
// size, else the program's fallback, the first registered face (none when there is none). Answers
// what was put in its place ("" when the face is here), for the message of the open.
std::string fit_font(const Machine& m, Snapshot& s);
// Whether `s` fits this machine: its font among the registered ones, the program's globals in
// range. Nothing is changed.
bool check_snapshot(const Machine& m, const Snapshot& s, std::string& error);
// Puts a checked snapshot back, so the next pass of the main loop goes on from it.
void apply_snapshot(Machine& m, const Snapshot& s);

// The snapshot as the private PNG chunk's payload: versioned, zlib-compressed, with a checksum.
std::vector<uint8_t> encode_snapshot(const Snapshot& s);
// Reads a payload back; false with the reason when it is damaged, from a newer version or holds a
// value the library could not have. The program's globals are checked by check_snapshot.
bool decode_snapshot(std::span<const uint8_t> payload, Snapshot& s, std::string& error);

// The payload's format version; a newer one is refused. Version 1 held the font as its index
// among the fonts registered when it was saved; version 2 holds its face by name and size.
inline constexpr uint16_t k_snapshot_version = 2;

}  // namespace platform
