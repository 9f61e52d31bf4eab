// Fuzzer for the font file reader: any bytes are refused or read into faces that hold together.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/fon_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<platform::FontFace> faces;
  bool ok = platform::read_font_file(std::span<const uint8_t>(data, size), "FUZZ.FON", faces);
  if (!ok && !faces.empty()) __builtin_trap();  // a refused file must register nothing
  for (const platform::FontFace& f : faces) {
    if (f.pixheight <= 0 || f.last_char < f.first_char) __builtin_trap();
    if (f.glyphs.size() != static_cast<std::size_t>(f.last_char - f.first_char + 1)) __builtin_trap();
    if (f.default_char < f.first_char || f.default_char > f.last_char) __builtin_trap();
    for (const platform::FontGlyph& g : f.glyphs) {
      if (!f.vector &&
          g.bitmap.size() != static_cast<std::size_t>((g.width + 7) / 8) * f.pixheight)
        __builtin_trap();
    }
  }
  return 0;
}
