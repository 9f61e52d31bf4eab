// The quiet time at the start-up title, measured against the input the PC received.
#include "platform/present/title_hint.h"

namespace platform::present {

// Input is noticed by comparing snapshots: title_hint_shows takes a fresh mark on each call and
// restarts the quiet time when it differs from the stored one.
InputMark input_mark(const Machine& m) {
  InputMark mark;
  mark.host_x = m.mouse.host_x;
  mark.host_y = m.mouse.host_y;
  mark.presses_left = m.mouse.press_count[0];
  mark.presses_right = m.mouse.press_count[1];
  mark.releases_left = m.mouse.release_count[0];
  mark.releases_right = m.mouse.release_count[1];
  mark.keys_waiting = m.console.bytes.size();
  return mark;
}

bool title_hint_shows(TitleHint& h, const Machine& m, uint64_t now_ms) {
  const InputMark mark = input_mark(m);
  if (!h.started || mark != h.mark) {
    h.started = true;
    h.mark = mark;
    h.quiet_since_ms = now_ms;
  }
  // Comes after the mark's update, so input outside the title restarts the quiet time too.
  if (m.phase != Phase::title || m.safe_points != 0 || mark.keys_waiting != 0) return false;
  // With the last change at 2000 ms, this holds from 7000 on.
  return now_ms - h.quiet_since_ms >= k_title_hint_quiet_ms;
}

}  // namespace platform::present
