// Fuzzer for opening a file: any bytes are refused or give a picture or session that holds
// together (a screen of palette indices, pixels for every row).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/session/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  platform::OpenedFile opened;
  std::string error;
  if (!platform::decode_session_png(file, opened, error)) {
    if (error.empty()) __builtin_trap();  // every refusal says why
    return 0;
  }
  if (opened.session) {
    const platform::Snapshot& s = *opened.session;
    if (s.screen.size() != std::size_t{platform::k_screen_width} * platform::k_screen_height) __builtin_trap();
    for (uint8_t p : s.screen) {
      if (p > 15) __builtin_trap();
    }
    return 0;
  }
  const platform::Picture& p = opened.picture;
  const std::size_t per_pixel = p.indexed ? 1 : 4;
  if (p.pixels.size() < std::size_t(p.width) * std::size_t(p.height) * per_pixel) __builtin_trap();
  if (p.indexed && p.palette.size() > 16) __builtin_trap();
  return 0;
}
