// The record of everything the mouse and keyboard did since power-on, as the backends delivered
// it, at emulated times; written out as a script that replays the session.
#pragma once

#include <cstdint>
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
  explicit InputRecord(const Clock& clock) : clock_(clock) {}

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

  // The script: "seed N" first, then the events and their waits up to end_ns. `header` lines
  // become comments after the seed.
  std::string script_text(int64_t seed, uint64_t end_ns, const std::vector<std::string>& header) const;
  // Bytes the record holds.
  size_t size() const { return bytes_.size(); }

 private:
  void begin(uint8_t kind);
  void put_unsigned(uint64_t v);
  void put_signed(int64_t v);

  const Clock& clock_;
  std::vector<uint8_t> bytes_;
  uint64_t last_ns_ = 0;
  int last_x_ = 0, last_y_ = 0;
};

}  // namespace platform
