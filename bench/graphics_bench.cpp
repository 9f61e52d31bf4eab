// Benchmarks of the graphics library on the 640x480 framebuffer, and of one idle main-loop pass.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/present.h"
#include "platform/graphics/private/planes.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#ifdef QUORLITH_BENCH_TOOLBOX
#include "toolbox/mousefun.h"
#endif

namespace {

using namespace platform;

// A fresh machine in graphics mode for one benchmark.
struct Bench {
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  MachineBinding binding{*m};
  Bench() { _setvideomode(_MAXRESMODE); }
};

// The drawing area framed in the border colour, as the program draws it.
void frame_drawing_area() {
  _setcolor(4);
  _rectangle(_GBORDER, 106, 45, 632, 440);
}

// The emulated time one iteration charged, beside the host time.
void report_emulated(benchmark::State& state, const Bench& b, uint64_t t0) {
  state.counters["emulated_ms"] =
      static_cast<double>(b.m->clock.now_ns - t0) / 1e6 / static_cast<double>(state.iterations());
}

const uint8_t k_mask[8] = {0xAA, 0x55, 0xAA, 0x55, 0x88, 0x22, 0x88, 0x22};

// Colours 1 and 2 in turn: a figure drawn again over itself in its own colour writes nothing
// (the library reads a run first and leaves it when it holds the colour already), so each
// iteration draws in the other colour and really paints.
void next_color(int16_t& color) {
  _setcolor(color);
  color = color == 1 ? 2 : 1;
}

void BM_floodfill_drawing_area_solid(benchmark::State& state) {
  Bench b;
  frame_drawing_area();
  int16_t color = 1;
  uint64_t t0 = b.m->clock.now_ns;
  for (auto _ : state) {
    _setcolor(color);
    _floodfill(369, 242, 4);
    color = color == 1 ? 2 : 1;  // a fresh colour each time: the fill always paints
  }
  report_emulated(state, b, t0);
}
BENCHMARK(BM_floodfill_drawing_area_solid)->Unit(benchmark::kMicrosecond);

void BM_floodfill_drawing_area_masked(benchmark::State& state) {
  Bench b;
  frame_drawing_area();
  _setfillmask(k_mask);
  int16_t color = 1;
  uint64_t t0 = b.m->clock.now_ns;
  for (auto _ : state) {
    _setcolor(color);
    _floodfill(369, 242, 4);
    color = color == 1 ? 2 : 1;
  }
  report_emulated(state, b, t0);
}
BENCHMARK(BM_floodfill_drawing_area_masked)->Unit(benchmark::kMicrosecond);

void BM_rectangle_filled(benchmark::State& state) {
  Bench b;
  int16_t color = 1;
  for (auto _ : state) {
    next_color(color);
    _rectangle(_GFILLINTERIOR, 106, 45, 632, 440);
  }
}
BENCHMARK(BM_rectangle_filled)->Unit(benchmark::kMicrosecond);

// The same rectangle again in its own colour, as a held press of the program draws it at every
// pass: each row is read and nothing written.
void BM_rectangle_filled_over_itself(benchmark::State& state) {
  Bench b;
  _rectangle(_GFILLINTERIOR, 106, 45, 632, 440);
  for (auto _ : state) _rectangle(_GFILLINTERIOR, 106, 45, 632, 440);
}
BENCHMARK(BM_rectangle_filled_over_itself)->Unit(benchmark::kMicrosecond);

void BM_rectangle_outline(benchmark::State& state) {
  Bench b;
  int16_t color = 1;
  for (auto _ : state) {
    next_color(color);
    _rectangle(_GBORDER, 106, 45, 632, 440);
  }
}
BENCHMARK(BM_rectangle_outline)->Unit(benchmark::kMicrosecond);

void BM_ellipse_filled(benchmark::State& state) {
  Bench b;
  int16_t color = 1;
  for (auto _ : state) {
    next_color(color);
    _ellipse(_GFILLINTERIOR, 106, 45, 632, 440);
  }
}
BENCHMARK(BM_ellipse_filled)->Unit(benchmark::kMicrosecond);

void BM_ellipse_outline(benchmark::State& state) {
  Bench b;
  int16_t color = 1;
  for (auto _ : state) {
    next_color(color);
    _ellipse(_GBORDER, 106, 45, 632, 440);
  }
}
BENCHMARK(BM_ellipse_outline)->Unit(benchmark::kMicrosecond);

void BM_ellipse_outline_extreme_coordinates(benchmark::State& state) {
  Bench b;
  _setvieworg(369, 242);
  int16_t color = 1;
  for (auto _ : state) {
    next_color(color);
    _ellipse(_GBORDER, -32768, -32768, 32767, 32767);
  }
}
BENCHMARK(BM_ellipse_outline_extreme_coordinates)->Unit(benchmark::kMicrosecond);

void BM_line_styled_long(benchmark::State& state) {
  Bench b;
  _setlinestyle(0xF0F0);
  int16_t color = 1;
  for (auto _ : state) {
    next_color(color);
    _moveto(0, 0);
    _lineto(639, 479);
  }
}
BENCHMARK(BM_line_styled_long)->Unit(benchmark::kMicrosecond);

// A fan of 64 lines from the centre to points spread round the screen's edge: every direction,
// so both major axes and slopes whose minor steps come in no short pattern.
std::vector<std::pair<int16_t, int16_t>> fan_ends() {
  std::vector<std::pair<int16_t, int16_t>> ends;
  for (int i = 0; i < 16; ++i) {
    const auto along_x = static_cast<int16_t>(i * 639 / 16 + 7), along_y = static_cast<int16_t>(i * 479 / 16 + 5);
    ends.push_back({along_x, 0});
    ends.push_back({static_cast<int16_t>(639 - along_x), 479});
    ends.push_back({0, static_cast<int16_t>(479 - along_y)});
    ends.push_back({639, along_y});
  }
  return ends;
}

void BM_line_styled_fan(benchmark::State& state) {
  Bench b;
  _setlinestyle(0xF0F0);
  const auto ends = fan_ends();
  int16_t color = 1;
  for (auto _ : state) {
    next_color(color);
    for (auto [x, y] : ends) {
      _moveto(320, 240);
      _lineto(x, y);
    }
  }
}
BENCHMARK(BM_line_styled_fan)->Unit(benchmark::kMicrosecond);

void BM_getimage_400x200(benchmark::State& state) {
  Bench b;
  std::vector<std::byte> buffer(static_cast<size_t>(_imagesize(100, 100, 499, 299)));
  for (auto _ : state) {
    _getimage(100, 100, 499, 299, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_getimage_400x200)->Unit(benchmark::kMicrosecond);

void BM_putimage_400x200(benchmark::State& state) {
  Bench b;
  _ellipse(_GFILLINTERIOR, 100, 100, 499, 299);
  std::vector<std::byte> buffer(static_cast<size_t>(_imagesize(100, 100, 499, 299)));
  _getimage(100, 100, 499, 299, buffer);
  for (auto _ : state) _putimage(120, 150, buffer, _GPSET);
}
BENCHMARK(BM_putimage_400x200)->Unit(benchmark::kMicrosecond);

// The same at other sizes and with every action: the whole screen, and a small image at a
// column that is not a multiple of 8 (as the dialogs and the text strip store them).
struct ImageCase {
  int16_t x1, y1, w, h;  // stored from (x1, y1), put at (x1 + 20, y1 + 50) unless that leaves the screen
};

std::vector<std::byte> stored_image(const ImageCase& c) {
  _ellipse(_GFILLINTERIOR, c.x1, c.y1, static_cast<int16_t>(c.x1 + c.w - 1), static_cast<int16_t>(c.y1 + c.h - 1));
  std::vector<std::byte> buffer(static_cast<size_t>(_imagesize(c.x1, c.y1, c.x1 + c.w - 1, c.y1 + c.h - 1)));
  _getimage(c.x1, c.y1, static_cast<int16_t>(c.x1 + c.w - 1), static_cast<int16_t>(c.y1 + c.h - 1), buffer);
  return buffer;
}

void BM_getimage(benchmark::State& state, ImageCase c) {
  Bench b;
  std::vector<std::byte> buffer = stored_image(c);
  for (auto _ : state) {
    _getimage(c.x1, c.y1, static_cast<int16_t>(c.x1 + c.w - 1), static_cast<int16_t>(c.y1 + c.h - 1), buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK_CAPTURE(BM_getimage, 640x480, ImageCase{0, 0, 640, 480})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_getimage, 37x23, ImageCase{101, 77, 37, 23})->Unit(benchmark::kMicrosecond);

void BM_putimage(benchmark::State& state, ImageCase c, int16_t action) {
  Bench b;
  std::vector<std::byte> buffer = stored_image(c);
  int16_t x = c.w == k_screen_width ? 0 : static_cast<int16_t>(c.x1 + 20);
  int16_t y = c.h == k_screen_height ? 0 : static_cast<int16_t>(c.y1 + 50);
  for (auto _ : state) _putimage(x, y, buffer, action);
}
// (PSET at 400x200 is BM_putimage_400x200 above.)
BENCHMARK_CAPTURE(BM_putimage, 400x200_preset, ImageCase{100, 100, 400, 200}, _GPRESET)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 400x200_and, ImageCase{100, 100, 400, 200}, _GAND)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 400x200_or, ImageCase{100, 100, 400, 200}, _GOR)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 400x200_xor, ImageCase{100, 100, 400, 200}, _GXOR)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 640x480_pset, ImageCase{0, 0, 640, 480}, _GPSET)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 640x480_preset, ImageCase{0, 0, 640, 480}, _GPRESET)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 640x480_and, ImageCase{0, 0, 640, 480}, _GAND)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 640x480_or, ImageCase{0, 0, 640, 480}, _GOR)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 640x480_xor, ImageCase{0, 0, 640, 480}, _GXOR)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 37x23_pset, ImageCase{101, 77, 37, 23}, _GPSET)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 37x23_preset, ImageCase{101, 77, 37, 23}, _GPRESET)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 37x23_and, ImageCase{101, 77, 37, 23}, _GAND)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 37x23_or, ImageCase{101, 77, 37, 23}, _GOR)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_putimage, 37x23_xor, ImageCase{101, 77, 37, 23}, _GXOR)->Unit(benchmark::kMicrosecond);

// Each kernel of the row conversion this processor runs, called directly at the whole screen
// (store, and an XOR put), so that the portable ones are measured beside the one the library
// picks: BM_image_kernel/<kernel>_store, BM_image_kernel/<kernel>_put_xor.
void BM_image_kernel_store(benchmark::State& state, const planes::RowConversion* kernel) {
  Bench b;
  std::vector<std::byte> buffer = stored_image({0, 0, k_screen_width, k_screen_height});
  auto* out = reinterpret_cast<uint8_t*>(buffer.data());
  planes::StoreJob job{b.m->graphics.fb.pixels.data(), 0, 0, k_screen_width, k_screen_height, k_screen_width / 8,
                       0, k_screen_width, out + 4, out + buffer.size()};
  for (auto _ : state) {
    kernel->store(job);
    benchmark::DoNotOptimize(buffer.data());
  }
}

void BM_image_kernel_put_xor(benchmark::State& state, const planes::RowConversion* kernel) {
  Bench b;
  std::vector<std::byte> buffer = stored_image({0, 0, k_screen_width, k_screen_height});
  const auto* in = reinterpret_cast<const uint8_t*>(buffer.data());
  planes::PutJob job{b.m->graphics.fb.pixels.data(), 0, 0, k_screen_width, k_screen_height, k_screen_width / 8,
                     in + 4, in + buffer.size(), _GXOR};
  for (auto _ : state) kernel->put(job);
}

const bool k_kernels_registered = [] {
  for (const planes::RowConversion& kernel : planes::row_conversions()) {
    if (!kernel.supported) continue;
    std::string name = std::string("BM_image_kernel/") + kernel.name;
    benchmark::RegisterBenchmark((name + "_store").c_str(), BM_image_kernel_store, &kernel)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "_put_xor").c_str(), BM_image_kernel_put_xor, &kernel)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

void BM_convert_frame(benchmark::State& state) {
  Bench b;
  _ellipse(_GFILLINTERIOR, 106, 45, 632, 440);
  std::vector<uint32_t> out(k_screen_width * k_screen_height);
  for (auto _ : state) {
    convert_frame(b.m->graphics.fb, b.m->graphics.palette, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_convert_frame)->Unit(benchmark::kMicrosecond);

// One pass of the main loop with nothing happening: read the mouse once, test for a key.
void BM_idle_main_loop_pass(benchmark::State& state) {
  Bench b;
  uint64_t t0 = b.m->clock.now_ns;
  for (auto _ : state) {
#ifdef QUORLITH_BENCH_TOOLBOX
    int16_t left = 0, right = 0, h = 0, v = 0;
    toolbox::mouse_status(&left, &right, &h, &v);
    benchmark::DoNotOptimize(left);
#else
    Registers in, out;
    in.ax = 3;
    int86(0x33, in, out);
    benchmark::DoNotOptimize(out.bx);
#endif
    benchmark::DoNotOptimize(kbhit());
  }
  state.counters["emulated_us"] =
      static_cast<double>(b.m->clock.now_ns - t0) / 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_idle_main_loop_pass);

}  // namespace
