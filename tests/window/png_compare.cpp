// Compares two PNG files by their RGB pixels (an indexed file through its palette), whatever
// their encoding: exit 0 when every pixel matches, 1 when some differ, 2 when one cannot be read.
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// Decodes both files whole into packed buffers of three bytes a pixel, then walks the two with a
// single index. The sizes have to be found equal before that walk begins.
struct RgbImage {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool read_rgb(const char* path, RgbImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) {
    std::fprintf(stderr, "%s: %s\n", path, image.message);
    return false;
  }
  // Must be set between the two read calls: libpng converts the file's own pixel layout to this
  // one, and PNG_IMAGE_SIZE below is worked out from it.
  image.format = PNG_FORMAT_RGB;
  out.width = image.width;
  out.height = image.height;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "%s: %s\n", path, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorlith_png_compare A.png B.png\n");
    return 2;
  }
  RgbImage a, b;
  if (!read_rgb(argv[1], a) || !read_rgb(argv[2], b)) return 2;
  // The loop takes its bounds and index from a alone, so unequal sizes have to leave here or b
  // could be read past its end.
  if (a.width != b.width || a.height != b.height) {
    std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  unsigned long differing = 0;
  for (unsigned y = 0; y < a.height; ++y) {
    for (unsigned x = 0; x < a.width; ++x) {
      // Widened before multiplying; in a 10-pixel-wide image, (2, 1) gives (10 + 2) * 3 = 36, its
      // red byte.
      size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
      if (a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2]) continue;
      if (differing == 0) {
        std::printf("first difference at (%u, %u): #%02x%02x%02x and #%02x%02x%02x\n", x, y, a.rgb[i],
                    a.rgb[i + 1], a.rgb[i + 2], b.rgb[i], b.rgb[i + 1], b.rgb[i + 2]);
      }
      ++differing;
    }
  }
  if (differing != 0) {
    std::printf("%lu of %u pixels differ\n", differing, a.width * a.height);
    return 1;
  }
  return 0;
}
