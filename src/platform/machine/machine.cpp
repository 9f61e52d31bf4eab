// The emulated PC's clock, its binding as the current machine, and the pacing hook to the backend.
#include "platform/machine/machine.h"

#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// Whether the program's text on standard output left a line unended.
bool stdout_line_open = false;

void write_stdout(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  stdout_line_open = text.back() != '\n';
}
}  // namespace

void end_stdout_line() {
  if (!stdout_line_open) return;
  std::fputc('\n', stdout);
  std::fflush(stdout);
  stdout_line_open = false;
}

Machine::Machine() : text_out(write_stdout) {}

void Machine::spend_scaled(Cost kind, uint64_t units) {
  double ns = static_cast<double>(k_costs.of(kind)) * static_cast<double>(units) / clock.cost_scale +
              spend_remainder_ns;
  // No operation costs centuries; a step this long (or a scale that makes it infinite) is held at
  // the most the clock can take, never converted out of range.
  if (!(ns < k_longest_step_ns)) ns = k_longest_step_ns;
  double whole = std::floor(ns);
  spend_remainder_ns = ns - whole;
  uint64_t step = static_cast<uint64_t>(whole);
  uint64_t t = clock.now_ns + step;
  advance_to(t < clock.now_ns ? UINT64_MAX : t);  // the clock stops at its end rather than wrap
}

namespace {

// Runs a turn of the backend; when it ends the run, the host hears of it while the program's
// state is still as the program left it, before anything unwinds.
template <typename Turn>
void backend_turn(Machine& m, Turn turn) {
  try {
    turn();
  } catch (const WindowClosed&) {
    if (m.host != nullptr) m.host->ending(m);
    throw;
  } catch (const PowerOff&) {
    if (m.host != nullptr) m.host->ending(m);
    throw;
  }
}

}  // namespace

void Machine::sync_backend() {
  next_sync_ns = clock.now_ns + k_sync_interval_ns;
  backend_turn(*this, [this] { backend->sync(*this); });
  if (host != nullptr) host->time_passed(*this);
}

void Machine::wait_for_input() {
  idle_watch.blocked_in_key_read(*this);
  struct Waiting {
    bool& flag;
    explicit Waiting(bool& f) : flag(f) { flag = true; }
    ~Waiting() { flag = false; }
  } waiting(in_input_wait);
  backend_turn(*this, [this] { backend->wait_for_input(*this); });
}

void Machine::advance_to(uint64_t t_ns) {
  if (t_ns > clock.now_ns) clock.now_ns = t_ns;
  if (backend != nullptr && clock.now_ns >= next_sync_ns) sync_backend();
}

void Machine::speaker_changed() {
  double f = speaker.frequency();
  if (f == speaker.reported_hz) return;
  speaker.reported_hz = f;
  if (tone_listener) tone_listener(ToneChange{clock.now_ns, f});
  if (host != nullptr) host->tone_changed(*this, ToneChange{clock.now_ns, f});
  if (backend != nullptr) backend->speaker_changed(*this, f);
}

MachineBinding::MachineBinding(Machine& m) : previous_(detail::current_machine) {
  detail::current_machine = &m;
}
MachineBinding::~MachineBinding() { detail::current_machine = previous_; }

}  // namespace platform
