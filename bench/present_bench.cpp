// What the overlay adds to a presented frame: its drawing over the frame the palette made, with
// nothing to show (every frame but a few), two messages, and everything at once (the title's
// hint, the host keys and four long messages).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/present/overlay.h"

namespace {

using platform::present::Overlay;

Overlay overlay_for(int what) {
  Overlay o;
  if (what >= 1) {
    overlay_say(o, "Saved /home/someone/Pictures/Quorlith/quorlith-2026-12-21-012345.png", 0);
    overlay_say(o, "Screenshot quorlith-2026-12-21-012346.png", 0);
  }
  if (what >= 2) {
    overlay_show_hint(o, true);
    overlay_toggle_host_keys(o, 0);
    for (int i = 0; i < 4; ++i) overlay_say(o, std::string(100, 'm') + std::to_string(i), 0);
  }
  return o;
}

void BM_overlay_frame(benchmark::State& state, int what) {
  const Overlay o = overlay_for(what);
  std::vector<uint32_t> frame(static_cast<size_t>(platform::k_screen_width) * platform::k_screen_height, 0xFF5555FFu);
  for (auto _ : state) {
    draw_overlay(o, frame);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_overlay_frame, empty, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_overlay_frame, two_messages, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_overlay_frame, everything, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
