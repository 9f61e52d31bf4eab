// Benchmarks of the text tool: one typed key, which puts the strip back and redraws the whole
// line of 86 or 87 characters at the tallest size, in each of the six faces.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/program_state.h"
#include "fonts/fonts.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "toolbox/key_codes.h"
#include "tools/text_tool.h"

namespace {

using namespace platform;

// A fresh machine in graphics mode with the bundled fonts registered and the program's state
// as at start-up.
struct Bench {
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  MachineBinding binding{*m};
  Bench() {
    app::reset_program_state();
    _setvideomode(_MAXRESMODE);
    _registerfonts((std::string(QUORLITH_FONT_DIR) + "/*.FON").c_str());
    tools::size_char_buffer();
  }
};

// Font number by the benchmark's argument, at size 10, the tallest; a line one short of full
// at the left end of the drawing area, over a filled background.
void BM_typed_key_full_line(benchmark::State& state) {
  Bench b;
  _setcolor(9);
  _rectangle(_GFILLINTERIOR, 106, 45, 632, 440);
  fonts::set_font(static_cast<int16_t>(state.range(0)), 10);
  _setcolor(14);
  tools::TextEntry t;
  t.x = 107;
  t.y = 100;
  t.strip_height = static_cast<int16_t>(globals::core.font_info.pixheight - 1);
  _getimage(106, 99, 632, static_cast<int16_t>(100 + t.strip_height), globals::buffers.char_buffer);
  for (int16_t i = 0; i < tools::k_line_limit - 1; ++i) tools::typed_key(t, 'W');

  const uint64_t t0 = b.m->clock.now_ns;
  bool add = true;
  for (auto _ : state) {
    // 87 characters, then 86 again: every key redraws the whole line.
    tools::typed_key(t, add ? uint16_t{'W'} : toolbox::key::backspace);
    add = !add;
  }
  state.counters["emulated_ms"] =
      static_cast<double>(b.m->clock.now_ns - t0) / 1e6 / static_cast<double>(state.iterations());
  state.SetLabel(globals::core.font_info.facename + std::string(" ") +
                 std::to_string(globals::core.font_info.pixheight) + " px");
}
BENCHMARK(BM_typed_key_full_line)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

}  // namespace
