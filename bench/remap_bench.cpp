// Benchmarks of the area colour remap over the whole drawing area: host time per remap beside
// the emulated time it charges.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/program_state.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"
#include "tools/area_remap.h"
#include "workspace/layout.h"

namespace {

using namespace platform;

// A fresh machine in graphics mode and fresh program state, the view origin at the focus point.
struct Bench {
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  MachineBinding binding{*m};
  Bench() {
    app::reset_program_state();
    _setvideomode(_MAXRESMODE);
    workspace::set_cad_logorg();
  }
};

// The rectangle a press at the drawing area's bottom right corner gives with the focus point
// at home (after the press limits): 525 x 388 pixels.
constexpr int16_t k_x1 = 262, k_y1 = 194, k_x2 = -262, k_y2 = -193;

// `filled`: every pixel non-black (each one key-tested and set), else an empty area (each one
// only read).
void remap_whole_area(benchmark::State& state, int16_t rule, bool filled) {
  Bench b;
  _setcolor(filled ? 4 : 0);
  _rectangle(_GFILLINTERIOR, k_x2, k_y2, k_x1, k_y1);
  uint64_t t0 = b.m->clock.now_ns;
  for (auto _ : state) tools::remap2(k_x1, k_y1, k_x2, k_y2, rule);
  state.counters["pixels"] = static_cast<double>((k_x1 - k_x2 + 1) * (k_y1 - k_y2 + 1));
  state.counters["emulated_ms"] =
      static_cast<double>(b.m->clock.now_ns - t0) / 1e6 / static_cast<double>(state.iterations());
}

void BM_remap_rule1_whole_area_non_black(benchmark::State& state) { remap_whole_area(state, 1, true); }
BENCHMARK(BM_remap_rule1_whole_area_non_black)->Unit(benchmark::kMicrosecond);

void BM_remap_rule1_whole_area_black(benchmark::State& state) { remap_whole_area(state, 1, false); }
BENCHMARK(BM_remap_rule1_whole_area_black)->Unit(benchmark::kMicrosecond);

void BM_remap_rule3_whole_area(benchmark::State& state) { remap_whole_area(state, 3, true); }
BENCHMARK(BM_remap_rule3_whole_area)->Unit(benchmark::kMicrosecond);

}  // namespace
