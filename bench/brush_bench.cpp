// The main loop's pass while the left button is held with the brush: the largest square, mirror
// mode on, eight images on the screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/program_state.h"
#include "globals/globals.h"
#include "globals/tool_code.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "toolbox/mousefun.h"
#include "tools/shape_tools.h"
#include "workspace/layout.h"

namespace {

using namespace platform;

// The pass as the main loop runs it when the mouse stands still: the mouse read, the key test,
// the drawing area test and the drawing press. The steps after it only compare numbers.
void brush_pass() {
  int16_t lb = 0, rb = 0, h = 0, v = 0;
  toolbox::mouse_status(&lb, &rb, &h, &v);
  benchmark::DoNotOptimize(kbhit());
  if (lb != 0 && h >= workspace::k_area_left && v >= workspace::k_area_top && workspace::inXscreen(h, v)) {
    tools::drawing_press(globals::Tool::brush, h, v, lb);
  }
  benchmark::DoNotOptimize(rb);
}

void BM_brush_pass_largest_square_mirrored(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  MachineBinding binding{*m};
  app::reset_program_state();
  _setvideomode(_MAXRESMODE);
  auto& core = globals::core;
  core.bshape = 5;
  core.bsize = 20;
  core.mirror_on = 1;
  _setcolor(9);
  // Held at (50, 20) from the focus point: all eight 41 x 41 images land on the screen.
  m->mouse.host_move_to(core.MX + 50, core.MY + 20);
  m->mouse.host_button(0, true);
  brush_pass();
  _setvieworg(0, 0);
  if (_getpixel(core.MX + 50, core.MY + 20) != 9 || _getpixel(core.MX - 20, core.MY - 50) != 9) {
    state.SkipWithError("the brush drew nothing");
    return;
  }

  const uint64_t t0 = m->clock.now_ns;
  for (auto _ : state) brush_pass();
  state.counters["emulated_ms"] =
      static_cast<double>(m->clock.now_ns - t0) / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_brush_pass_largest_square_mirrored)->Unit(benchmark::kMicrosecond);

}  // namespace
