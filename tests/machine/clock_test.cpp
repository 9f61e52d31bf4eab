// Emulated time: scaled costs and the elapsed-time clock.
#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
