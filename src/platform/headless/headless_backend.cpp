// The headless backend: emulated time only. Scripted events are applied when the clock reaches
// them; a blocking read jumps the clock to the next event; the end of the script switches off.
#include "platform/headless/headless_backend.h"

#include "platform/host/script.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(ScriptPlayer& script, bool display_available)
      : script_(script), display_available_(display_available) {}

  bool open_display(Machine&) override { return display_available_; }
  void close_display(Machine&) override {}

  void sync(Machine& m) override {
    if (stop_signal != 0) throw PowerOff{};
    script_.apply_due(m);
    if (script_.exhausted() && m.clock.now_ns >= script_.end_ns()) throw PowerOff{};
  }

  void wait_for_input(Machine& m) override {
    if (stop_signal != 0) throw PowerOff{};
    std::optional<uint64_t> next = script_.next_event_ns();
    if (!next) {
      // Nothing can happen any more: idle through the script's last wait, then switch off.
      if (script_.end_ns() > m.clock.now_ns) m.clock.now_ns = script_.end_ns();
      throw PowerOff{};
    }
    if (*next > m.clock.now_ns) m.clock.now_ns = *next;
    script_.apply_due(m);
  }

 private:
  ScriptPlayer& script_;
  bool display_available_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(ScriptPlayer& script, bool display_available) {
  return std::make_unique<HeadlessBackend>(script, display_available);
}

}  // namespace platform
