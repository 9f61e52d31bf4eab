// Every global of the program in one table: its name, where it lives, what carries it (undo, a
// saved session, the state file) and the values it can hold. The state file and the host's
// snapshots are both read off this table, so a global added here appears in all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace app {

// How a global's values are stored, taken from its member's type (an enum as its underlying
// type, chars and bytes as u8). Snapshots hold these codes: never renumbered.
enum class Width : uint8_t { s8 = 1, u8 = 2, s16 = 3, u16 = 4, u32 = 5 };

enum class Carried : uint8_t {
  drawing,  // what the drawing area depends on: undo, a saved session and the state file
  whole,    // tool settings and the rest: a saved session and the state file
  session,  // a saved session alone (what the state file does not list)
  report,   // the state file alone (constants, and flags that are 0 at every safe point)
};

// One entry of the table. Entries are made only by the table's typed makers, which take the
// width and the count from the member and refuse limits its type cannot hold.
struct Global {
  const char* name;  // "a.b" is member b of the state file's record a
  Carried carried;
  Width width;
  void* data;
  uint16_t count;    // more than 1: a list (or a text)
  int64_t lo, hi;
  bool (*valid)(int64_t) = nullptr;  // a further test of each value
  bool text = false;                 // a zero-terminated text in a char array
};

std::span<const Global> globals_table();

size_t bytes_of(Width w);
int64_t value_of(const Global& g, size_t i);
void set_value(const Global& g, size_t i, int64_t value);

}  // namespace app
