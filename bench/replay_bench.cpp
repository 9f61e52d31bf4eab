// The making of an hour of continuous drawing: what it takes in a file, and a seek anywhere in its
// replay once the replay has been played through (the moments it keeps are there).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/quorlith.h"
#include "platform/capture/input_record.h"
#include "platform/machine/clock.h"
#include "platform/session/making.h"
#include "platform/session/replay.h"

namespace {

constexpr uint64_t k_ms = 1000000;
constexpr uint64_t k_hour_ns = 3600ULL * 1000 * k_ms;

// An hour of drawing as the window delivers it: strokes of the shape tools and the brush with a
// 125 Hz mouse that never rests (a report every 8 ms, at a sync's odd nanoseconds, which the
// record keeps at the sync's millisecond), colour picks and tool keys, inside the drawing area.
platform::Making hour_of_drawing() {
  platform::Clock clock;
  const bool waiting = false;  // every report comes at a sync, as the window's do
  platform::InputRecord record(clock, &waiting);
  uint32_t random = 2026;
  auto next = [&](uint32_t below) {
    random = random * 1103515245u + 12345u;
    return (random >> 8) % below;
  };
  uint64_t t = 1000 * k_ms;
  auto at = [&](uint64_t step_ns) {
    t += step_ns;
    clock.now_ns = t + next(900000);
  };
  at(0);
  record.heard_key('r', false);  // the title ends with the tool the program starts with
  at(500 * k_ms);
  const char tools[] = {'r', 'e', 'E', 'R', 'L', 'p'};
  int x = 368, y = 243;
  while (t < k_hour_ns) {
    const uint32_t choice = next(100);
    if (choice < 8) {  // a colour from the colour bar
      record.heard_move(280 + 22 * static_cast<int>(next(16)), 458);
      at(8 * k_ms);
      record.heard_button(0, true);
      at(60 * k_ms);
      record.heard_button(0, false);
      at(200 * k_ms);
      continue;
    }
    if (choice < 16) {  // another tool
      record.heard_key(static_cast<uint8_t>(tools[next(6)]), false);
      at(100 * k_ms);
      continue;
    }
    // A stroke of one to four seconds.
    x = 110 + static_cast<int>(next(518));
    y = 50 + static_cast<int>(next(386));
    record.heard_move(x, y);
    at(8 * k_ms);
    record.heard_button(0, true);
    int dx = static_cast<int>(next(7)) - 3, dy = static_cast<int>(next(7)) - 3;
    for (uint32_t n = 125 + next(375); n > 0; --n) {
      if (next(20) == 0) {
        dx = static_cast<int>(next(7)) - 3;
        dy = static_cast<int>(next(7)) - 3;
      }
      x = std::min(std::max(x + dx, 110), 628);
      y = std::min(std::max(y + dy, 50), 436);
      at(8 * k_ms);
      record.heard_move(x, y);
    }
    at(8 * k_ms);
    record.heard_button(0, false);
    at(300 * k_ms);
  }
  platform::MakingRun run;
  run.seed = 1;
  run.end_ns = t + 1000 * k_ms;
  run.input = record.bytes();
  platform::Making making;
  making.runs.push_back(std::move(run));
  return making;
}

const platform::Making& hour() {
  static const platform::Making making = hour_of_drawing();
  return making;
}

// The chunk an hour's making takes in the saved file.
void BM_making_hour_of_drawing(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = platform::encode_making(hour()).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["chunk_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["record_MB"] = static_cast<double>(hour().runs[0].input.size()) / 1e6;
}
BENCHMARK(BM_making_hour_of_drawing)->Unit(benchmark::kMillisecond)->Iterations(3);

// A seek to anywhere in the hour, back or forth, after the replay was played to its end once.
void BM_replay_seek_in_an_hour(benchmark::State& state) {
  static std::unique_ptr<platform::Replay> replay;
  if (!replay) {
    replay = std::make_unique<platform::Replay>(hour(), platform::ReplaySettings{app::quorlith_main, QUORLITH_FONT_DIR});
    replay->seek(replay->length_ns());
  }
  uint32_t random = 7;
  for (auto _ : state) {
    random = random * 1103515245u + 12345u;
    const uint64_t t = (uint64_t{random} << 16 | random >> 16) % replay->length_ns();
    replay->seek(t);
    benchmark::DoNotOptimize(replay->position_ns());
  }
  state.counters["moments"] = static_cast<double>(replay->moments());
  state.counters["moments_MB"] = static_cast<double>(replay->moment_bytes()) / 1e6;
}
BENCHMARK(BM_replay_seek_in_an_hour)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
