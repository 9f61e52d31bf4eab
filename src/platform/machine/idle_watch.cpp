// Whether the program waits for input: a run of polls with nothing shown, sounded or typed.
#include "platform/machine/idle_watch.h"

#include "platform/machine/machine.h"

namespace platform {

namespace {

// polled and idle both compare this snapshot, so output it leaves out cannot break a wait.
IdleWatch::Output output_of(const Machine& m) {
  IdleWatch::Output out;
  out.frame_generation = m.graphics.frame_generation;
  out.palette_generation = m.graphics.palette_generation;
  out.speaker_hz = m.speaker.reported_hz;
  out.graphics_mode = m.graphics.graphics_mode;
  return out;
}

}  // namespace

void IdleWatch::polled(const Machine& m) {
  const uint64_t now = m.clock.now_ns;
  const Output out = output_of(m);
  const bool same_wait =
      polled_once && out == seen && now - last_poll_ns <= k_poll_gap_ns && m.console.bytes.empty();
  // The first poll also lands here, so a quiet run starts from it.
  if (!same_wait) quiet_since_ns = now;
  seen = out;
  last_poll_ns = now;
  polled_once = true;
  blocked = false;
}

void IdleWatch::blocked_in_key_read(const Machine& m) {
  polled(m);
  // Set after polled, which clears it.
  blocked = true;
}

void IdleWatch::input_came(uint64_t now_ns) {
  if (now_ns > quiet_since_ns) quiet_since_ns = now_ns;
}

bool IdleWatch::idle(const Machine& m) const {
  if (!polled_once || !m.console.bytes.empty()) return false;
  // A blocked read counts at once, without the 50 ms of quiet.
  if (blocked) return true;
  const uint64_t now = m.clock.now_ns;
  // For a run begun at 100 ms this first holds at 150 ms, provided the last poll came at 145 ms or
  // later.
  return output_of(m) == seen && now - last_poll_ns <= k_poll_gap_ns && now - quiet_since_ns >= k_quiet_ns;
}

}  // namespace platform
