// A fresh emulated PC per test, with a backend that plays input at chosen emulated times.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/machine.h"
#include "toolbox/getkey.h"
#include "toolbox/sound.h"

namespace toolbox_test {

// Input events due at an emulated time, each delivered at the first platform call that reaches
// its time (the backend asks to be synced on every call). Running past `limit_ns` fails the test:
// a spinning read that never returns is stopped there.
class TimedInput : public platform::Backend {
 public:
  struct Event {
    uint64_t at_ns;
    std::function<void(platform::Machine&)> act;
  };

  std::vector<Event> events;  // in time order
  uint64_t limit_ns = 10'000'000'000ULL;

  bool open_display(platform::Machine&) override { return true; }
  void close_display(platform::Machine&) override {}

  void sync(platform::Machine& m) override {
    if (m.clock.now_ns > limit_ns) {
      ADD_FAILURE() << "emulated time ran past " << limit_ns << " ns";
      throw std::runtime_error("time limit");
    }
    deliver_due(m);
    m.next_sync_ns = m.clock.now_ns;
  }

  void wait_for_input(platform::Machine& m) override {
    if (next_ >= events.size()) {
      ADD_FAILURE() << "a read waited with no input left";
      throw std::runtime_error("no input");
    }
    m.advance_to(events[next_].at_ns);
    deliver_due(m);
  }

 private:
  void deliver_due(platform::Machine& m) {
    while (next_ < events.size() && events[next_].at_ns <= m.clock.now_ns) events[next_++].act(m);
  }
  size_t next_ = 0;
};

class ToolboxTest : public ::testing::Test {
 protected:
  ToolboxTest() : binding_(machine) {
    machine.backend = &input;
    machine.tone_listener = [this](const platform::ToneChange& c) { tones.push_back(c); };
    toolbox::getkey_state = {};
    toolbox::sound_state = {};
  }
  ~ToolboxTest() override {
    toolbox::getkey_state = {};
    toolbox::sound_state = {};
  }

  void at_ns(uint64_t ns, std::function<void(platform::Machine&)> act) {
    input.events.push_back({ns, std::move(act)});
  }

  platform::Machine machine;
  TimedInput input;
  std::vector<platform::ToneChange> tones;  // every change the speaker made, as an audio output hears it

 private:
  platform::MachineBinding binding_;
};

}  // namespace toolbox_test
