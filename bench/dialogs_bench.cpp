// Benchmarks of the fill pattern editor's opening and of one key in the custom colours dialog,
// host time beside the emulated time they charge.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/program_state.h"
#include "dialogs/custom_colors.h"
#include "dialogs/fill_patterns.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"
#include "toolbox/getkey.h"

namespace {

using namespace platform;

// A fresh machine in graphics mode with the bundled fonts, and the program's state reset.
struct DialogBench {
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  MachineBinding binding{*m};
  DialogBench() {
    app::reset_program_state();
    toolbox::getkey_state.mouse_flag = 1;  // the driver was found by an earlier key read
    _setvideomode(_MAXRESMODE);
    _registerfonts((std::string(QUORLITH_FONT_DIR) + "/*.FON").c_str());
    _setcolor(9);
  }
  ~DialogBench() { _unregisterfonts(); }
};

void report_emulated_ms(benchmark::State& state, const DialogBench& b, uint64_t t0, double per) {
  state.counters["emulated_ms"] = static_cast<double>(b.m->clock.now_ns - t0) / 1e6 /
                                  (static_cast<double>(state.iterations()) * per);
}

// Opening: save-under, frame, buttons, title, five masked cells; Esc then closes it.
void BM_fill_pattern_editor_open_and_esc(benchmark::State& state) {
  DialogBench b;
  const uint64_t t0 = b.m->clock.now_ns;
  for (auto _ : state) {
    b.m->console.push_char(27);
    dialogs::get_fillmask();
  }
  report_emulated_ms(state, b, t0, 1.0);
}
BENCHMARK(BM_fill_pattern_editor_open_and_esc)->Unit(benchmark::kMicrosecond);

// One key that changes a channel: the palette entry, the sample square, the bar frames, the
// cleared and redrawn bar and the value. Each iteration opens the dialog once for k_keys keys,
// so the opening weighs a thousandth of the figure per key.
void BM_custom_colors_key(benchmark::State& state) {
  constexpr int k_keys = 1000;
  DialogBench b;
  const uint64_t t0 = b.m->clock.now_ns;
  for (auto _ : state) {
    for (int i = 0; i < k_keys; ++i) b.m->console.push_extended(i % 2 == 0 ? 0x48 : 0x50);  // Up, Down
    b.m->console.push_char(27);
    dialogs::remap_color(3);
  }
  state.counters["host_per_key"] = benchmark::Counter(
      k_keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  report_emulated_ms(state, b, t0, k_keys);
}
BENCHMARK(BM_custom_colors_key)->Unit(benchmark::kMillisecond);

// The dialog's opening and Esc alone, to show what the per-key figure carries of it.
void BM_custom_colors_open_and_esc(benchmark::State& state) {
  DialogBench b;
  const uint64_t t0 = b.m->clock.now_ns;
  for (auto _ : state) {
    b.m->console.push_char(27);
    dialogs::remap_color(3);
  }
  report_emulated_ms(state, b, t0, 1.0);
}
BENCHMARK(BM_custom_colors_open_and_esc)->Unit(benchmark::kMicrosecond);

}  // namespace
