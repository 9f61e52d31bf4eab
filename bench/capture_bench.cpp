// The captures' costs: the input record's memory for an hour of mouse motion, and one video frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "platform/capture/input_record.h"
#include "platform/machine/clock.h"

namespace {

// An hour of a mouse that never rests, as the window delivers it: a pointer report every 8 ms
// (a 125 Hz mouse) at the emulated time of the sync that fetched it, a few pixels each.
void BM_input_record_hour_of_motion(benchmark::State& state) {
  constexpr uint64_t k_hour_ns = 3600ULL * 1000000000ULL;
  constexpr uint64_t k_report_ns = 8000000;
  size_t bytes = 0, events = 0;
  for (auto _ : state) {
    platform::Clock clock;
    platform::InputRecord record(clock);
    uint32_t random = 12345;
    int x = 320, y = 240;
    events = 0;
    for (uint64_t t = 0; t < k_hour_ns; t += k_report_ns) {
      random = random * 1103515245u + 12345u;
      clock.now_ns = t + (random >> 12) % 1000000;  // the sync's own odd nanoseconds
      x = (x + static_cast<int>((random >> 8) % 9) - 4 + 640) % 640;
      y = (y + static_cast<int>((random >> 20) % 9) - 4 + 480) % 480;
      record.heard_move(x, y);
      ++events;
    }
    bytes = record.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB_per_hour"] = static_cast<double>(bytes) / 1e6;
  state.counters["bytes_per_event"] = static_cast<double>(bytes) / static_cast<double>(events);
}
BENCHMARK(BM_input_record_hour_of_motion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
