// The graphics benchmarks' operations done with OpenCV on an 8-bit 640x480 image, as a yardstick.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

cv::Mat framed_drawing_area() {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
  cv::rectangle(img, cv::Point(106, 45), cv::Point(632, 440), cv::Scalar(4), 1);
  return img;
}

void BM_opencv_floodfill_drawing_area(benchmark::State& state) {
  cv::Mat img = framed_drawing_area();
  int color = 1;
  for (auto _ : state) {
    // OpenCV fills by similarity to the seed, not up to a boundary colour: with the region of one
    // colour that is the same set of pixels
    cv::floodFill(img, cv::Point(369, 242), cv::Scalar(color), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    color = color == 1 ? 2 : 1;
  }
}
BENCHMARK(BM_opencv_floodfill_drawing_area)->Unit(benchmark::kMicrosecond);

void BM_opencv_rectangle_filled(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
  for (auto _ : state) cv::rectangle(img, cv::Point(106, 45), cv::Point(632, 440), cv::Scalar(15), cv::FILLED);
}
BENCHMARK(BM_opencv_rectangle_filled)->Unit(benchmark::kMicrosecond);

void BM_opencv_rectangle_outline(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
  for (auto _ : state) cv::rectangle(img, cv::Point(106, 45), cv::Point(632, 440), cv::Scalar(15), 1);
}
BENCHMARK(BM_opencv_rectangle_outline)->Unit(benchmark::kMicrosecond);

void BM_opencv_ellipse_filled(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
  for (auto _ : state)
    cv::ellipse(img, cv::Point(369, 242), cv::Size(263, 197), 0, 0, 360, cv::Scalar(15), cv::FILLED);
}
BENCHMARK(BM_opencv_ellipse_filled)->Unit(benchmark::kMicrosecond);

void BM_opencv_ellipse_outline(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
  for (auto _ : state) cv::ellipse(img, cv::Point(369, 242), cv::Size(263, 197), 0, 0, 360, cv::Scalar(15), 1);
}
BENCHMARK(BM_opencv_ellipse_outline)->Unit(benchmark::kMicrosecond);

void BM_opencv_line_long(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
  for (auto _ : state) cv::line(img, cv::Point(0, 0), cv::Point(639, 479), cv::Scalar(15), 1, cv::LINE_8);
}
BENCHMARK(BM_opencv_line_long)->Unit(benchmark::kMicrosecond);

// BM_line_styled_fan's 64 lines from the centre.
void BM_opencv_line_fan(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
  std::vector<cv::Point> ends;
  for (int i = 0; i < 16; ++i) {
    const int along_x = i * 639 / 16 + 7, along_y = i * 479 / 16 + 5;
    ends.insert(ends.end(), {{along_x, 0}, {639 - along_x, 479}, {0, 479 - along_y}, {639, along_y}});
  }
  for (auto _ : state)
    for (const cv::Point& end : ends) cv::line(img, cv::Point(320, 240), end, cv::Scalar(15), 1, cv::LINE_8);
}
BENCHMARK(BM_opencv_line_fan)->Unit(benchmark::kMicrosecond);

void BM_opencv_roi_copy_400x200(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(3));
  cv::Mat saved(200, 400, CV_8UC1);
  for (auto _ : state) {
    img(cv::Rect(100, 100, 400, 200)).copyTo(saved);
    saved.copyTo(img(cv::Rect(120, 150, 400, 200)));
  }
}
BENCHMARK(BM_opencv_roi_copy_400x200)->Unit(benchmark::kMicrosecond);

// One direction of that copy at a time, at each size the image benchmarks use: a rectangle of
// the screen into a Mat of its own (the store), and back onto the screen (the put).
void BM_opencv_roi_store(benchmark::State& state, cv::Rect from) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(3));
  cv::Mat saved(from.height, from.width, CV_8UC1);
  for (auto _ : state) {
    img(from).copyTo(saved);
    benchmark::DoNotOptimize(saved.data);
  }
}
BENCHMARK_CAPTURE(BM_opencv_roi_store, 400x200, cv::Rect(100, 100, 400, 200))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_opencv_roi_store, 640x480, cv::Rect(0, 0, 640, 480))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_opencv_roi_store, 37x23, cv::Rect(101, 77, 37, 23))->Unit(benchmark::kMicrosecond);

void BM_opencv_roi_put(benchmark::State& state, cv::Rect to) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(3));
  cv::Mat saved(to.height, to.width, CV_8UC1, cv::Scalar(5));
  for (auto _ : state) {
    saved.copyTo(img(to));
    benchmark::DoNotOptimize(img.data);
  }
}
BENCHMARK_CAPTURE(BM_opencv_roi_put, 400x200, cv::Rect(120, 150, 400, 200))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_opencv_roi_put, 640x480, cv::Rect(0, 0, 640, 480))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_opencv_roi_put, 37x23, cv::Rect(121, 127, 37, 23))->Unit(benchmark::kMicrosecond);

void BM_opencv_lut_convert_frame(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
  cv::ellipse(img, cv::Point(369, 242), cv::Size(263, 197), 0, 0, 360, cv::Scalar(15), cv::FILLED);
  // 8-bit index to a 4-channel colour, the same work as the presentation's palette lookup
  cv::Mat lut(1, 256, CV_8UC4, cv::Scalar(0, 0, 0, 255));
  for (int i = 0; i < 16; ++i) lut.at<cv::Vec4b>(0, i) = cv::Vec4b(uint8_t(i * 16), uint8_t(i * 8), uint8_t(i * 4), 255);
  cv::Mat four, out;
  for (auto _ : state) {
    cv::cvtColor(img, four, cv::COLOR_GRAY2BGRA);
    cv::LUT(four, lut.reshape(4), out);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_opencv_lut_convert_frame)->Unit(benchmark::kMicrosecond);

// The text tool's full line, 86 W at the left of the drawing area 42 pixels tall, in OpenCV's
// simplex face: stroke glyphs, where ours are bitmaps, so not like for like.
void BM_opencv_puttext_full_line(benchmark::State& state) {
  cv::Mat img(480, 640, CV_8UC1, cv::Scalar(9));
  const std::string line(86, 'W');
  const double scale = cv::getFontScaleFromHeight(cv::FONT_HERSHEY_SIMPLEX, 42, 1);
  for (auto _ : state) {
    cv::putText(img, line, cv::Point(107, 100 + 33), cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(14), 1, cv::LINE_8);
    benchmark::DoNotOptimize(img.data);
  }
}
BENCHMARK(BM_opencv_puttext_full_line)->Unit(benchmark::kMicrosecond);

}  // namespace
