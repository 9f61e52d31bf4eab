// Emulated time: scaled costs and the elapsed-time clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"

namespace {

TEST(Clock, at_any_speed_repeated_operations_still_move_time_on) {
  for (double speed : {1.0, 7.0, 100.0}) {
    auto m = std::make_unique<platform::Machine>();
    platform::MachineBinding bind(*m);
    m->clock.cost_scale = speed;
    // A busy wait for the next timer tick, as the speaker's waits do: it must end.
    const int32_t start = platform::elapsed_clock();
    uint64_t reads = 0;
    while (platform::elapsed_clock() == start && reads < 100000000ULL) ++reads;
    EXPECT_NE(platform::elapsed_clock(), start) << "speed " << speed;
    // The scaled cost of all those reads adds up to about one tick, not to nothing.
    const double expected_reads = platform::k_tick_ns / (platform::k_costs.of(platform::Cost::clock_read) / speed);
    EXPECT_NEAR(static_cast<double>(reads), expected_reads, expected_reads * 0.01 + 2) << "speed " << speed;
  }
}

// Records when the machine gives it a turn.
struct SyncRecorder : platform::Backend {
  std::vector<uint64_t> at;
  bool open_display(platform::Machine&) override { return true; }
  void close_display(platform::Machine&) override {}
  void sync(platform::Machine& m) override { at.push_back(m.clock.now_ns); }
  void wait_for_input(platform::Machine&) override {}
};

TEST(Clock, costs_add_up_exactly_and_the_backend_gets_a_turn_once_an_interval) {
  for (double speed : {1.0, 3.0}) {
    auto m = std::make_unique<platform::Machine>();
    platform::MachineBinding bind(*m);
    SyncRecorder backend;
    m->backend = &backend;
    m->clock.cost_scale = speed;
    // Ten emulated milliseconds of single pixel reads, as a remap makes them.
    const uint64_t reads = 25000;
    for (uint64_t i = 0; i < reads; ++i) m->spend(platform::Cost::pixel_read);
    const uint64_t cost = platform::k_costs.of(platform::Cost::pixel_read);
    if (speed == 1.0) {
      EXPECT_EQ(m->clock.now_ns, reads * cost);
    } else {
      EXPECT_NEAR(static_cast<double>(m->clock.now_ns), static_cast<double>(reads * cost) / speed, 1.0);
    }
    ASSERT_FALSE(backend.at.empty()) << speed;
    EXPECT_LE(backend.at[0], cost);  // the first operation already
    EXPECT_EQ(backend.at.size(), (m->clock.now_ns - backend.at[0]) / platform::k_sync_interval_ns + 1) << speed;
    for (size_t i = 1; i < backend.at.size(); ++i)
      EXPECT_GE(backend.at[i] - backend.at[i - 1], platform::k_sync_interval_ns) << speed;
  }
}

TEST(Clock, a_cost_beyond_the_clock_is_held_at_its_end_never_wrapped) {
  // A scale far below any accepted speed: each cost is far past what the clock can count.
  for (double scale : {1e-20, 1e-300, 0.0}) {
    auto m = std::make_unique<platform::Machine>();
    m->clock.cost_scale = scale;
    m->spend(platform::Cost::call, UINT64_MAX);
    EXPECT_EQ(m->clock.now_ns, static_cast<uint64_t>(platform::k_longest_step_ns)) << scale;
    for (int i = 0; i < 4; ++i) m->spend(platform::Cost::call);
    EXPECT_EQ(m->clock.now_ns, UINT64_MAX) << scale;
    m->spend(platform::Cost::call);
    EXPECT_EQ(m->clock.now_ns, UINT64_MAX) << scale;
  }
}

}  // namespace
