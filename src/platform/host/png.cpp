// Screenshots: the framebuffer as an 8-bit indexed PNG (colour type 3) with a 16-entry palette.
#include "platform/host/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/graphics/present.h"

namespace platform {

namespace {

// libpng reports errors by longjmp; this keeps every object with a destructor out of its way.
bool write_png_rows(std::FILE* file, const GraphicsState& graphics) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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
  png_init_io(png, file);
  png_set_IHDR(png, info, k_screen_width, k_screen_height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colors[16];
  for (int i = 0; i < 16; ++i) {
    uint32_t v = graphics.palette[static_cast<size_t>(i)];
    colors[i].red = dac_to_8bit(v & 0xFF);
    colors[i].green = dac_to_8bit((v >> 8) & 0xFF);
    colors[i].blue = dac_to_8bit((v >> 16) & 0xFF);
  }
  png_set_PLTE(png, info, colors, 16);
  png_write_info(png, info);
  for (int y = 0; y < k_screen_height; ++y) {
    png_write_row(png, const_cast<png_bytep>(graphics.fb.row(y)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_screenshot_png(const std::string& path, const GraphicsState& graphics) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = write_png_rows(file, graphics);
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace platform
