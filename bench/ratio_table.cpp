// The benchmarks' main: runs them as usual, then prints each operation beside its OpenCV
// yardstick, both from this same run, so a reader sees where we stand at a glance.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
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
  std::string kernel = "";  // the image kernel a kernel's own row ran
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
    {"lines (styled), 64 from the centre to the edges", {"BM_line_styled_fan"}, "BM_opencv_line_fan"},
    {"flood fill of the drawing area", {"BM_floodfill_drawing_area_solid"}, "BM_opencv_floodfill_drawing_area"},
    {"frame through the palette", {"BM_convert_frame"}, "BM_opencv_lut_convert_frame"},
    // A typed key puts the strip back and redraws the line; OpenCV only draws it, in strokes.
    {"typed key, full line, Courier (OpenCV: stroke glyphs)", {"BM_typed_key_full_line/1"}, "BM_opencv_puttext_full_line"},
    {"typed key, full line, Helv (OpenCV: stroke glyphs)", {"BM_typed_key_full_line/2"}, "BM_opencv_puttext_full_line"},
    {"typed key, full line, Tms Rmn (OpenCV: stroke glyphs)", {"BM_typed_key_full_line/3"}, "BM_opencv_puttext_full_line"},
};

// Each benchmark's real time per iteration in µs: the median of its repetitions and the best
// (shortest) of them, or both the one run's when it ran once. The console shows what it shows
// without this reporter, the aggregates alone when a benchmark repeats.
struct Times {
  double median = -1, best = -1;
};

class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, Times> times;

  // colours only on a terminal, so that a saved run reads as plain text
  Recorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& r : runs) {
      bool aggregate = r.run_type == Run::RT_Aggregate;
      if (aggregate || r.repetitions <= 1) shown.push_back(r);
      if (r.error_occurred || (aggregate && r.aggregate_name != "median")) continue;
      std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      double micros = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
      Times& t = times[name];
      if (aggregate || r.repetitions <= 1) t.median = micros;
      if (!aggregate) t.best = t.best < 0 ? micros : std::min(t.best, micros);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }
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
                        {"BM_image_kernel/" + std::string(kernel.name) + kind.suffix}, kind.opencv, kernel.name});
  return rows;
}

// "1.23 µs", or "-" for a time this run does not have.
std::string shown(double micros) {
  if (micros < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f µs", micros);
  return text;
}

std::string ratio(double ours, double theirs) {
  if (ours <= 0 || theirs < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", theirs / ours);
  return text;
}

void print_table(const std::map<std::string, Times>& times) {
  // our time: the sum of the row's benchmarks (-1 when one is missing)
  auto ours = [&](const Row& row, double Times::*which) {
    double sum = 0;
    for (const std::string& name : row.ours) {
      auto it = times.find(name);
      if (it == times.end() || it->second.*which < 0) return -1.0;
      sum += it->second.*which;
    }
    return sum;
  };
  auto theirs = [&](const Row& row, double Times::*which) {
    auto it = times.find(row.opencv);
    return it == times.end() ? -1.0 : it->second.*which;
  };
  std::vector<Row> rows = k_rows;
  for (Row& row : kernel_rows()) rows.push_back(row);
  std::printf(
      "\n| operation | kernel | Quorlith | OpenCV | ratio (> 1 = ahead) | best run: Quorlith | OpenCV | ratio |\n"
      "|---|---|---|---|---|---|---|---|\n");
  const std::string chosen = platform::planes::chosen_row_conversion().name;
  for (const Row& row : rows) {
    double median = ours(row, &Times::median), best = ours(row, &Times::best);
    if (median < 0) continue;  // filtered out of this run
    double their_median = theirs(row, &Times::median), their_best = theirs(row, &Times::best);
    // an image store or put through the library ran the kernel it chose
    bool image = row.ours.front().find("image") != std::string::npos;
    std::string kernel = !row.kernel.empty() ? row.kernel : image ? chosen : "";
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", row.operation.c_str(), kernel.c_str(),
                shown(median).c_str(),
                shown(their_median).c_str(), ratio(median, their_median).c_str(), shown(best).c_str(),
                shown(their_best).c_str(), ratio(best, their_best).c_str());
  }
  std::printf("\nThe library's image store and put ran in the %s kernel.\n",
              platform::planes::chosen_row_conversion().name);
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
  print_table(recorder.times);
  return 0;
}
