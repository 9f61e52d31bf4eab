// The emulated PC's clock, its binding as the current machine, and the pacing hook to the backend.
#include "platform/machine/machine.h"

#include <cmath>
#include <cstdio>

namespace platform {

namespace {

void write_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
}  // namespace

Machine::Machine() : text_out(write_stdout) {}

void Machine::spend_scaled(Cost kind, uint64_t units) {
  double ns = static_cast<double>(k_costs.of(kind)) * static_cast<double>(units) / clock.cost_scale +
              spend_remainder_ns;
  double whole = std::floor(ns);
  spend_remainder_ns = ns - whole;
  advance_to(clock.now_ns + static_cast<uint64_t>(whole));
}

void Machine::sync_backend() {
  next_sync_ns = clock.now_ns + k_sync_interval_ns;
  backend->sync(*this);
}

void Machine::advance_to(uint64_t t_ns) {
  if (t_ns > clock.now_ns) clock.now_ns = t_ns;
  if (backend != nullptr && clock.now_ns >= next_sync_ns) sync_backend();
}

void Machine::speaker_changed() {
  double f = speaker.frequency();
  if (!speaker.changes.empty() && speaker.changes.back().frequency_hz == f) return;
  if (speaker.changes.empty() && f == 0.0) return;
  speaker.changes.push_back({clock.now_ns, f});
  if (backend != nullptr) backend->speaker_changed(*this, f);
}

MachineBinding::MachineBinding(Machine& m) : previous_(detail::current_machine) {
  detail::current_machine = &m;
}
MachineBinding::~MachineBinding() { detail::current_machine = previous_; }

}  // namespace platform
