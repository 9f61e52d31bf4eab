// The record of everything the mouse and keyboard did since power-on, as the backends delivered
// it, at emulated times; written out as a script that replays the session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/input_listener.h"
#include "platform/machine/keys.h"

namespace platform {

// Kept small: a few bytes an event (a time step, a kind, the change of position), so an hour of
// constant mouse motion takes a few megabytes.
class InputRecord final : public InputListener {
 public:
  // With `in_input_wait` (the machine's flag), input heard at a backend's sync is kept at the
  // sync's millisecond: a replay applies it at the first sync at or after its time, which is that
  // same sync (syncs are a millisecond apart at the least), and the odd nanoseconds of each sync
  // would otherwise be most of the record. Input heard while the program waits in a key read,
  // where a replay jumps the clock to it, keeps its exact time.
  explicit InputRecord(const Clock& clock, const bool* in_input_wait = nullptr)
      : clock_(clock), in_input_wait_(in_input_wait) {}

  void heard_move(int x, int y) override;
  void heard_mickeys(int dx, int dy) override;
  void heard_place(int x, int y) override;
  void heard_button(int button, bool down) override;
  void heard_key(uint8_t byte, bool extended) override;
  // Undo and redo change the drawing, so a replay needs them; the other host keys only write
  // files and are left out.
  void heard_host_key(HostKey key);
  // Something a script cannot replay (a dropped file), kept as a comment at its time.
  void heard_note(const std::string& text);
  // A file asked to be opened (dropped, --open, a resumed autosave): the making keeps what it
  // held, the n-th such event taking the n-th file it kept.
  void heard_open();

  // The script: "seed N" first, then the events and their waits up to end_ns. `header` lines
  // become comments after the seed.
  std::string script_text(int64_t seed, uint64_t end_ns, const std::vector<std::string>& header) const;
  // Bytes the record holds.
  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // The time of the last event, and the open events so far.
  uint64_t last_ns() const { return last_ns_; }
  size_t opens() const { return opens_; }

 private:
  void begin(uint8_t kind);
  void put_unsigned(uint64_t v);
  void put_signed(int64_t v);

  const Clock& clock_;
  const bool* in_input_wait_;
  std::vector<uint8_t> bytes_;
  uint64_t last_ns_ = 0;
  int last_x_ = 0, last_y_ = 0;
  size_t opens_ = 0;
};

// One event of a record read back: `t_ns` its emulated time since power-on; a, b the position
// (move, place), the motion (mickeys), the button (press, release) or the byte (character,
// extended: the scan code).
struct RecordedEvent {
  enum class Kind : uint8_t { move = 1, mickeys, press, release, character, extended, undo, redo, note, place, open };
  Kind kind = Kind::move;
  uint64_t t_ns = 0;
  int64_t a = 0, b = 0;
};

// Reads a record's bytes event by event, as InputRecord wrote them.
class RecordReader {
 public:
  explicit RecordReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // The next event; false at the end, or at bytes no record holds (`damaged` then says so).
  bool next(RecordedEvent& e);
  // The next event without taking it.
  std::optional<RecordedEvent> peek() const;
  bool damaged() const { return damaged_; }
  // Where the next event starts, and the reader's place to come back to.
  struct Place {
    size_t at = 0;
    uint64_t t_ns = 0;
    int64_t x = 0, y = 0;
  };
  Place place() const { return place_; }
  void go_to(const Place& p) { place_ = p; }

 private:
  bool take_unsigned(uint64_t& v);
  bool take_signed(int64_t& v);
  const std::vector<uint8_t>& bytes_;
  Place place_;
  bool damaged_ = false;
};

// The record's bytes of the events up to end_ns (a save keeps what led to it, not what came after).
std::vector<uint8_t> record_up_to(const std::vector<uint8_t>& bytes, uint64_t end_ns);

}  // namespace platform
