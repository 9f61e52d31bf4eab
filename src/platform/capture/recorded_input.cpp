/*
 * Turns one decoded event into the matching mouse or console call; its time is not looked at, so
 * the caller decides when it is due.
 */
#include "platform/capture/recorded_input.h"

#include "platform/machine/machine.h"

namespace platform {

bool deliver_recorded_input(Machine& m, const RecordedEvent& e) {
  using Kind = RecordedEvent::Kind;
  const int a = static_cast<int>(e.a), b = static_cast<int>(e.b);
  switch (e.kind) {
    case Kind::move: m.mouse.host_move_to(a, b); break;
    case Kind::place: m.mouse.host_place(a, b); break;
    case Kind::mickeys: m.mouse.host_mickeys(a, b); break;
    case Kind::press: m.mouse.host_button(a, true); break;
    case Kind::release: m.mouse.host_button(a, false); break;
    case Kind::character: m.console.push_char(static_cast<uint8_t>(e.a)); break;
    case Kind::extended: m.console.push_extended(static_cast<uint8_t>(e.a)); break;
    case Kind::undo:
    case Kind::redo:
    case Kind::open:
    // Leaves before the idle watch is told, so RecordInput::apply makes that call itself.
    case Kind::note: return false;
  }
  // Stamped with the machine's clock, not e.t_ns, which may be earlier.
  m.idle_watch.input_came(m.clock.now_ns);
  return true;
}

}  // namespace platform
