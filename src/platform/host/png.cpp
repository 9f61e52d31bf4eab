// The PNG codec: 8-bit indexed pictures through libpng, and screenshots of the framebuffer.
#include "platform/host/png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "platform/graphics/present.h"

namespace platform {

namespace {

// Larger pictures are refused when read: no file of ours comes near, and the size stays in range.
constexpr png_uint_32 k_max_side = 16384;

// libpng's output goes through the output file, which keeps the system's reason for a failure.
void write_to_output(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<OutputFile*>(png_get_io_ptr(png));
  if (!out->write(data, size)) png_error(png, "write failed");
}

void flush_nothing(png_structp) {}

// A failed write is reported once, by the caller, with the system's reason: libpng stays quiet.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; these two functions keep every object with a destructor out
// of its way (what they fill is created by their callers).
bool write_rows(OutputFile& out, const IndexedImage& image, const std::vector<png_color>& colors) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, write_to_output, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads the header into image (its size and palette), then the rows into image.indices.
bool read_rows(std::FILE* file, IndexedImage& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 ||
      width > k_max_side || height > k_max_side) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  png_colorp colors = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colors, &count);
  image.palette.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) image.palette[static_cast<size_t>(i)] = {colors[i].red, colors[i].green, colors[i].blue};
  image.indices.resize(static_cast<size_t>(width) * height);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, image.indices.data() + static_cast<size_t>(y) * width, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

WriteResult write_indexed_png(const std::string& path, const IndexedImage& image, Replacing replacing) {
  // A PNG palette has at least one entry.
  std::vector<png_color> colors(std::max<size_t>(image.palette.size(), 1));
  for (size_t i = 0; i < image.palette.size(); ++i) {
    colors[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
  }
  OutputFile out(path, replacing);
  if (out.ok() && !write_rows(out, image, colors)) out.fail("the PNG encoder failed");
  return out.commit();
}

std::optional<IndexedImage> read_indexed_png(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  IndexedImage image;
  bool ok = read_rows(file, image);
  std::fclose(file);
  if (!ok) return std::nullopt;
  return image;
}

IndexedImage screenshot_image(const GraphicsState& graphics) {
  IndexedImage image;
  image.width = k_screen_width;
  image.height = k_screen_height;
  image.indices.assign(graphics.fb.pixels.begin(), graphics.fb.pixels.end());
  for (uint32_t v : graphics.palette) {
    image.palette.push_back({dac_to_8bit(v & 0xFF), dac_to_8bit((v >> 8) & 0xFF), dac_to_8bit((v >> 16) & 0xFF)});
  }
  return image;
}

WriteResult write_screenshot_png(const std::string& path, const GraphicsState& graphics, Replacing replacing) {
  return write_indexed_png(path, screenshot_image(graphics), replacing);
}

}  // namespace platform
