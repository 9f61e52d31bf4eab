// The autosave: what it costs the program's thread (a copy of the session handed to the writer
// at the safe point), and what the writer's thread does with it (encode, write, flush, rename).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/machine/machine.h"
#include "platform/session/autosave.h"
#include "platform/session/snapshot.h"
#include "stand_ins.h"

namespace {

using namespace platform;

// The program's stand-in, in the main loop, over a drawing area full of detail.
void install(Machine& m) {
  bench::install_program_stand_in(m);
  m.phase = Phase::main_loop;
  bench::scribble_drawing_area(m, 0);
}

std::filesystem::path scratch(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  return dir;
}

// A safe point after an undo step: the session as a save keeps it is copied (as the session's
// snapshot_to_save does) and handed over; the writer's thread writes at most once a second.
void BM_autosave_hand_at_safe_point(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  install(*m);
  const auto dir = scratch("quorlith_bench_autosave_hand");
  Autosave autosave(dir.string(), true);
  autosave.prepare(StartChoice::fresh);
  const Snapshot kept = take_snapshot(*m);
  uint64_t changes = 0;
  for (auto _ : state) {
    autosave.observe(*m, ++changes, [&kept] { return std::optional<Snapshot>(kept); });
  }
  autosave.finish(Ending::quit, changes, std::nullopt);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_autosave_hand_at_safe_point)->Unit(benchmark::kMicrosecond);

// An idle safe point: nothing has changed, nothing is copied.
void BM_autosave_idle_safe_point(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  install(*m);
  const auto dir = scratch("quorlith_bench_autosave_idle");
  Autosave autosave(dir.string(), true);
  autosave.prepare(StartChoice::fresh);
  for (auto _ : state) autosave.observe(*m, 0, [] { return std::optional<Snapshot>(); });
  autosave.finish(Ending::quit, 0, std::nullopt);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_autosave_idle_safe_point);

// The writer's own work for one session, off the program's thread: encoded as a save, written
// whole, flushed to disk, renamed into place with the one before kept. (Here on the program's thread,
// as the page does it, and with no wait between writes.)
void BM_autosave_write_on_its_thread(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  install(*m);
  const auto dir = scratch("quorlith_bench_autosave_write");
  Autosave autosave(dir.string(), false, std::chrono::milliseconds(0));
  autosave.prepare(StartChoice::fresh);
  const Snapshot kept = take_snapshot(*m);
  uint64_t changes = 0;
  for (auto _ : state) autosave.observe(*m, ++changes, [&kept] { return std::optional<Snapshot>(kept); });
  autosave.finish(Ending::quit, changes, std::nullopt);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_autosave_write_on_its_thread)->Unit(benchmark::kMillisecond);

}  // namespace
