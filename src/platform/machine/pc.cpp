// The program's view of the PC: software interrupts, ports, console, C library services and the
// host's settings and signals.
#include "platform/machine/pc.h"

#include <stdexcept>
#include <utility>

#include "platform/machine/machine.h"

namespace platform {

void int86(int number, const Registers& in, Registers& out) {
  Machine& m = machine();
  m.spend(Cost::interrupt);
  out = in;
  if (number != 0x33) return;
  // The status and the press and release counts are the program's reads of the mouse.
  if (in.ax == 3 || in.ax == 5 || in.ax == 6) m.input_read(InputRead::mouse);
  m.mouse.interrupt(out);
}

uint8_t inp(uint16_t port) {
  Machine& m = machine();
  m.spend(Cost::port);
  return m.speaker.read(port);
}

void outp(uint16_t port, uint8_t value) {
  Machine& m = machine();
  m.spend(Cost::port);
  m.speaker.write(port, value);
  m.speaker_changed();
}

int kbhit() {
  Machine& m = machine();
  m.spend(Cost::key_test);
  m.input_read(InputRead::key_test);
  return m.console.bytes.empty() ? 0 : 1;
}

int getch() {
  Machine& m = machine();
  m.spend(Cost::key_read);
  m.input_read(InputRead::key_read);
  while (m.console.bytes.empty()) {
    if (m.backend == nullptr) throw std::logic_error("getch: no key waiting and no backend");
    // What the program drew before it waits is on the screen from now on.
    if (m.host != nullptr) m.host->time_passed(m);
    m.wait_for_input();
    m.input_read(InputRead::key_read);
  }
  uint8_t c = m.console.bytes.front();
  m.console.bytes.pop_front();
  return c;
}

// The classic linear congruential generator of the PC compilers' run-time libraries.
int16_t rand() {
  RandomState& r = machine().random;
  r.seed = r.seed * 214013u + 2531011u;
  return static_cast<int16_t>((r.seed >> 16) & 0x7FFF);
}

void srand(uint32_t seed) { machine().random.seed = seed; }

int64_t time() {
  Machine& m = machine();
  m.spend(Cost::call);
  return m.clock.time_of_day();
}

int32_t elapsed_clock() {
  Machine& m = machine();
  m.spend(Cost::clock_read);
  return m.clock.elapsed_ms();
}

void safe_point() {
  Machine& m = machine();
  enter_phase(Phase::main_loop);
  ++m.safe_points;
  if (m.host != nullptr) m.host->safe_point(m);
}

Phase enter_phase(Phase phase) {
  Machine& m = machine();
  const Phase from = m.phase;
  if (from == phase && phase != Phase::text_entry) return from;
  m.phase = phase;
  if (m.host != nullptr) m.host->phase_changed(m, from);
  return from;
}

void register_program_snapshot(ProgramSnapshot hooks) { machine().program_snapshot = std::move(hooks); }

std::string bundled_font_directory() { return machine().font_directory; }

StateValue StateValue::of_bool(bool b) {
  StateValue v;
  v.kind = Kind::boolean;
  v.boolean = b;
  return v;
}

StateValue StateValue::of_number(int64_t n) {
  StateValue v;
  v.kind = Kind::number;
  v.number = n;
  return v;
}

StateValue StateValue::of_text(std::string s) {
  StateValue v;
  v.kind = Kind::text;
  v.text = std::move(s);
  return v;
}

StateValue StateValue::of_list(std::vector<StateValue> items) {
  StateValue v;
  v.kind = Kind::list;
  v.list = std::move(items);
  return v;
}

StateValue StateValue::of_record(std::vector<StateField> fields) {
  StateValue v;
  v.kind = Kind::record;
  v.record = std::move(fields);
  return v;
}

void set_state_reporter(std::function<StateReport()> reporter) {
  machine().program_state = std::move(reporter);
}

}  // namespace platform
