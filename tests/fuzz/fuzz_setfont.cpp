// Fuzzer for _setfont's option parser and the best-fit choice among a few faces.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/graphics/fon_select.h"

namespace {

std::vector<platform::FontFace> faces() {
  std::vector<platform::FontFace> v;
  const char* names[] = {"Courier", "Helv", "Modern"};
  for (int i = 0; i < 6; ++i) {
    platform::FontFace f;
    f.facename = names[i % 3];
    f.vector = i % 3 == 2;
    // Heights run 8, 14, 20, 26, 32, 38, so the two faces sharing a name differ: Helv is 14 at i =
    // 1 and 32 at i = 4.
    f.pixheight = static_cast<int16_t>(8 + 6 * i);
    f.pixwidth = i % 3 == 0 ? static_cast<int16_t>(5 + i) : 0;
    f.avgwidth = static_cast<int16_t>(4 + i);
    f.first_char = f.last_char = f.default_char = 'A';
    // One glyph, to agree with the single-character range set above.
    f.glyphs.resize(1);
    v.push_back(f);
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Built on the first input and only read afterwards, so inputs share the same faces.
  static const std::vector<platform::FontFace> registered = faces();
  std::string_view options(reinterpret_cast<const char*>(data), size);
  platform::FontOptions o = platform::parse_font_options(options);
  if (o.height > 32767 || o.width > 32767 || o.number > 32767) __builtin_trap();
  platform::FontChoice c = platform::choose_font(registered, o);
  // -1 means no face was chosen; any other index must lie inside the list, since the next check
  // looks it up.
  if (c.index < -1 || c.index >= static_cast<int>(registered.size())) __builtin_trap();
  if (c.index >= 0 && registered[static_cast<std::size_t>(c.index)].vector &&
      (c.scaled_height < 1 || c.scaled_width < 1))
    __builtin_trap();
  // With an empty list, -1 is the only valid answer, whatever the options.
  if (platform::choose_font({}, o).index != -1) __builtin_trap();
  return 0;
}
