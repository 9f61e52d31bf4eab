// Keeping the drawing: what an undo step, an undo and a save cost the host, on a drawing area
// full of detail (every pixel of the area changed, the worst case for a step); what the
// program's input waits cost the host, with nothing changed and after a whole-screen change;
// and the main loop's pass during a stroke, as the program draws it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/host/new_file.h"
#include "platform/machine/machine.h"
#include "platform/session/history.h"
#include "platform/session/session.h"
#include "stand_ins.h"

namespace {

using namespace platform;

using bench::install_program_stand_in;
using bench::scribble_drawing_area;

void BM_session_undo_step_whole_area(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  install_program_stand_in(*m);
  History history;
  history.observe(*m);
  uint8_t seed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scribble_drawing_area(*m, ++seed);
    state.ResumeTiming();
    history.observe(*m);  // finds the change and keeps the step
  }
}
BENCHMARK(BM_session_undo_step_whole_area)->Unit(benchmark::kMicrosecond);

void BM_session_idle_safe_point(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  install_program_stand_in(*m);
  History history;
  history.observe(*m);
  for (auto _ : state) history.observe(*m);
}
BENCHMARK(BM_session_idle_safe_point);

void BM_session_undo_whole_area(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  install_program_stand_in(*m);
  History history;
  history.observe(*m);
  scribble_drawing_area(*m, 1);
  history.observe(*m);
  bool back = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(back ? history.undo(*m) : history.redo(*m));
    back = !back;
  }
}
BENCHMARK(BM_session_undo_whole_area)->Unit(benchmark::kMicrosecond);

void BM_session_save(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  install_program_stand_in(*m);
  scribble_drawing_area(*m, 3);
  const auto dir = std::filesystem::temp_directory_path() / "quorlith_bench_saves";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    const Snapshot s = take_snapshot(*m);
    std::vector<uint8_t> png;
    std::string error;
    encode_session_png(s, 107, 46, 631, 439, png, error);
    auto path = write_new_file(dir.string(), "bench", ".png", png, error);
    state.PauseTiming();
    if (path) std::filesystem::remove(*path);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_session_save)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- recording a step at the program's input waits ----------------------------------------------

// Every pixel of the screen changed, the worst case for a look and a step.
void scribble_screen(Machine& m, uint8_t seed) {
  for (int y = 0; y < k_screen_height; ++y) {
    uint8_t* row = m.graphics.fb.row(y);
    for (int x = 0; x < k_screen_width; ++x) row[x] = static_cast<uint8_t>((x * 5 + y * 11 + seed) & 15);
  }
  ++m.graphics.frame_generation;
}

// A session past its first main-loop pass, with the program typing text.
std::unique_ptr<Machine> typing_machine(Session& session) {
  auto m = std::make_unique<Machine>();
  install_program_stand_in(*m);
  m->phase = Phase::main_loop;
  session.safe_point(*m);
  m->phase = Phase::text_entry;
  return m;
}

// Text entry polls the mouse on every pass: nothing changed, nothing to do.
void BM_session_input_wait_nothing_changed(benchmark::State& state) {
  Session session("/nonexistent");
  auto m = typing_machine(session);
  for (auto _ : state) session.input_wait(*m, InputRead::mouse);
}
BENCHMARK(BM_session_input_wait_nothing_changed);

// A key drew over the whole screen: the look and the kept session at the input wait after it,
// and the step that the next line of text ends.
void BM_session_input_wait_whole_screen_step(benchmark::State& state) {
  Session session("/nonexistent");
  auto m = typing_machine(session);
  uint8_t seed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scribble_screen(*m, ++seed);
    state.ResumeTiming();
    session.input_wait(*m, InputRead::key_read);
    session.input_wait(*m, InputRead::mouse);
    session.phase_changed(*m, Phase::text_entry);  // a new line: the step is kept
  }
  state.counters["steps"] = static_cast<double>(session.history().undo_depth());
}
BENCHMARK(BM_session_input_wait_whole_screen_step)->Unit(benchmark::kMicrosecond);

// The main loop's pass after a stroke that changed the whole screen: the look, the step at the
// release, the kept session.
void BM_session_safe_point_whole_screen_step(benchmark::State& state) {
  Session session("/nonexistent");
  auto m = std::make_unique<Machine>();
  install_program_stand_in(*m);
  m->phase = Phase::main_loop;
  session.safe_point(*m);
  uint8_t seed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scribble_screen(*m, ++seed);
    state.ResumeTiming();
    session.safe_point(*m);
  }
}
BENCHMARK(BM_session_safe_point_whole_screen_step)->Unit(benchmark::kMicrosecond);

void BM_session_safe_point_nothing_changed(benchmark::State& state) {
  Session session("/nonexistent");
  auto m = std::make_unique<Machine>();
  install_program_stand_in(*m);
  m->phase = Phase::main_loop;
  session.safe_point(*m);
  for (auto _ : state) session.safe_point(*m);
}
BENCHMARK(BM_session_safe_point_nothing_changed);

// ---- the main loop's pass during a stroke ----------------------------------------------------

namespace {

// A session past its first pass, the left button held over the drawing area (detail in it).
struct Stroke {
  Session session{"/nonexistent"};
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  MachineBinding binding{*m};
  Stroke() {
    _setvideomode(_MAXRESMODE);
    install_program_stand_in(*m);
    bench::scribble_drawing_area(*m, 5);
    m->phase = Phase::main_loop;
    session.safe_point(*m);
    m->mouse.button_bits = 1;
    session.safe_point(*m);
  }
};

// The program draws the figure of a held press at every pass; where the mouse has not moved, it
// draws it again over itself (most passes: the mouse reports every 8 ms, a pass takes tens of
// microseconds). The session's part of the pass: the look, and the session kept for a save.
void BM_session_pass_of_a_stroke_drawn_again(benchmark::State& state) {
  Stroke s;
  _setcolor(9);
  for (auto _ : state) {
    state.PauseTiming();
    _rectangle(_GFILLINTERIOR, 200, 150, 400, 300);
    state.ResumeTiming();
    s.session.safe_point(*s.m);
  }
}
BENCHMARK(BM_session_pass_of_a_stroke_drawn_again)->Unit(benchmark::kMicrosecond);

// A pass where the mouse moved: the brush's dab a pixel on, nine rows changed.
void BM_session_pass_of_a_stroke_moved(benchmark::State& state) {
  Stroke s;
  int16_t x = 120;
  for (auto _ : state) {
    state.PauseTiming();
    _setcolor(x % 2 == 0 ? 10 : 12);
    _ellipse(_GFILLINTERIOR, x, 240, static_cast<int16_t>(x + 8), 248);
    x = x < 600 ? static_cast<int16_t>(x + 1) : 120;
    state.ResumeTiming();
    s.session.safe_point(*s.m);
  }
}
BENCHMARK(BM_session_pass_of_a_stroke_moved)->Unit(benchmark::kMicrosecond);

}  // namespace
