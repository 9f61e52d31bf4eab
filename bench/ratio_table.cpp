// The benchmarks' main: runs them as usual, then prints each operation beside its OpenCV
// yardstick, both from this same run, so a reader sees where we stand at a glance.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/graphics/private/planes.h"

namespace {

// Our operation (the sum of one or more benchmarks) and the OpenCV benchmark doing the same.
struct Row {
  std::string operation;
  std::vector<std::string> ours;
  std::string opencv;
};

const std::vector<Row> k_rows = {
    {"`_getimage` 400x200", {"BM_getimage_400x200"}, "BM_opencv_roi_store/400x200"},
    {"`_putimage` 400x200 PSET", {"BM_putimage_400x200"}, "BM_opencv_roi_put/400x200"},
    {"`_putimage` 400x200 PRESET", {"BM_putimage/400x200_preset"}, "BM_opencv_roi_put/400x200"},
    {"`_putimage` 400x200 AND", {"BM_putimage/400x200_and"}, "BM_opencv_roi_put/400x200"},
    {"`_putimage` 400x200 OR", {"BM_putimage/400x200_or"}, "BM_opencv_roi_put/400x200"},
    {"`_putimage` 400x200 XOR", {"BM_putimage/400x200_xor"}, "BM_opencv_roi_put/400x200"},
    {"store + put 400x200", {"BM_getimage_400x200", "BM_putimage_400x200"}, "BM_opencv_roi_copy_400x200"},
    {"`_getimage` 640x480", {"BM_getimage/640x480"}, "BM_opencv_roi_store/640x480"},
    {"`_putimage` 640x480 PSET", {"BM_putimage/640x480_pset"}, "BM_opencv_roi_put/640x480"},
    {"`_putimage` 640x480 PRESET", {"BM_putimage/640x480_preset"}, "BM_opencv_roi_put/640x480"},
    {"`_putimage` 640x480 AND", {"BM_putimage/640x480_and"}, "BM_opencv_roi_put/640x480"},
    {"`_putimage` 640x480 OR", {"BM_putimage/640x480_or"}, "BM_opencv_roi_put/640x480"},
    {"`_putimage` 640x480 XOR", {"BM_putimage/640x480_xor"}, "BM_opencv_roi_put/640x480"},
    {"`_getimage` 37x23 at x 101", {"BM_getimage/37x23"}, "BM_opencv_roi_store/37x23"},
    {"`_putimage` 37x23 PSET", {"BM_putimage/37x23_pset"}, "BM_opencv_roi_put/37x23"},
    {"`_putimage` 37x23 PRESET", {"BM_putimage/37x23_preset"}, "BM_opencv_roi_put/37x23"},
    {"`_putimage` 37x23 AND", {"BM_putimage/37x23_and"}, "BM_opencv_roi_put/37x23"},
    {"`_putimage` 37x23 OR", {"BM_putimage/37x23_or"}, "BM_opencv_roi_put/37x23"},
    {"`_putimage` 37x23 XOR", {"BM_putimage/37x23_xor"}, "BM_opencv_roi_put/37x23"},
    {"ellipse outline", {"BM_ellipse_outline"}, "BM_opencv_ellipse_outline"},
    {"ellipse filled", {"BM_ellipse_filled"}, "BM_opencv_ellipse_filled"},
    {"rectangle outline", {"BM_rectangle_outline"}, "BM_opencv_rectangle_outline"},
    {"rectangle filled", {"BM_rectangle_filled"}, "BM_opencv_rectangle_filled"},
    {"line (styled) corner to corner", {"BM_line_styled_long"}, "BM_opencv_line_long"},
    {"flood fill of the drawing area", {"BM_floodfill_drawing_area_solid"}, "BM_opencv_floodfill_drawing_area"},
    {"frame through the palette", {"BM_convert_frame"}, "BM_opencv_lut_convert_frame"},
};

// The console output as usual, keeping each benchmark's real time per iteration in µs: the
// median when repeated, else the one run.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> micros;

  // colours only on a terminal, so that a saved run reads as plain text
  Recorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (r.run_type == Run::RT_Aggregate && !median)) continue;
      std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      if (!median && medians_.count(name) != 0) continue;
      micros[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
      if (median) medians_.insert(name);
    }
  }

 private:
  std::set<std::string> medians_;
};

// Rows for each image kernel this processor runs, measured directly (BM_image_kernel/<kernel>_store
// and _put_xor, see graphics_bench.cpp), beside the whole-screen yardsticks.
std::vector<Row> kernel_rows() {
  const struct {
    std::string suffix, operation, opencv;
  } kinds[] = {{"_store", "`_getimage` 640x480", "BM_opencv_roi_store/640x480"},
               {"_put_xor", "`_putimage` 640x480 XOR", "BM_opencv_roi_put/640x480"}};
  std::vector<Row> rows;
  for (const auto& kind : kinds)
    for (const platform::planes::RowConversion& kernel : platform::planes::row_conversions())
      if (kernel.supported)
        rows.push_back({kind.operation + ", " + kernel.name + " kernel",
                        {"BM_image_kernel/" + std::string(kernel.name) + kind.suffix}, kind.opencv});
  return rows;
}

void print_table(const std::map<std::string, double>& micros) {
  auto find = [&](const std::string& name) {
    auto it = micros.find(name);
    return it == micros.end() ? -1.0 : it->second;
  };
  std::vector<Row> rows = k_rows;
  for (Row& row : kernel_rows()) rows.push_back(row);
  std::printf("\n| operation | Quorlith | OpenCV | ratio (> 1 = ahead) |\n|---|---|---|---|\n");
  for (const Row& row : rows) {
    double ours = 0;
    for (const std::string& name : row.ours) ours = find(name) < 0 || ours < 0 ? -1 : ours + find(name);
    double theirs = find(row.opencv);
    if (ours < 0) continue;  // filtered out of this run
    if (theirs < 0) {
      std::printf("| %s | %.2f µs | - | - |\n", row.operation.c_str(), ours);
    } else {
      std::printf("| %s | %.2f µs | %.2f µs | %.2f |\n", row.operation.c_str(), ours, theirs, theirs / ours);
    }
  }
  for (const platform::planes::RowConversion& kernel : platform::planes::row_conversions())
    if (kernel.supported) {
      std::printf("\nThe library's image store and put ran in the %s kernel.\n", kernel.name);
      break;
    }
}

}  // namespace

int main(int argc, char** argv) {
  // another output format asked for: that alone, no table
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--benchmark_format=", 0) == 0 && arg != "--benchmark_format=console") console = false;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!console) {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  print_table(recorder.micros);
  return 0;
}
