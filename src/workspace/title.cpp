// The title animation: " Quorlith" sweeps across the top band while the colour walk recolours one
// palette index after another, until a key is waiting (the key is left for the main loop).
#include "workspace/title.h"

#include <span>
#include <vector>

#include "globals/globals.h"
#include "fonts/fonts.h"
#include "palette/palette.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "workspace/layout.h"
#include "workspace/top_strip.h"

namespace workspace {

namespace {

using globals::core;

constexpr const char* k_title = " Quorlith";
constexpr int16_t k_title_x = 10, k_title_y = 12;
constexpr int16_t k_step = 5;

// The band is the top strip's frame, emptied.
void draw_band() {
  platform::_setcolor(0);
  draw_frame(platform::_GFILLINTERIOR, k_strip_frame);
  platform::_setcolor(15);
  draw_frame(platform::_GBORDER, k_strip_frame);
}

}  // namespace

void scroll_intro() {
  const platform::InPhase title(platform::Phase::title);
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&core.video_config);
  const int16_t width = core.video_config.numxpixels;
  const int16_t stop = static_cast<int16_t>(width / 2 - 45);

  draw_band();
  platform::_setcolor(1);
  fonts::set_font(3, 6);
  const int16_t len = platform::_getgtextextent(k_title);
  platform::_moveto(k_title_x, k_title_y);
  // Across, whatever direction the user chose for text: the sweep stores the title's band. The
  // strip drawn at the end sets the direction across anyway.
  platform::_setgtextvector(1, 0);
  platform::_outgtext(k_title);

  // The title font's image fits title_buffer; a larger one from other fonts gets a buffer of its own.
  const int16_t x2 = static_cast<int16_t>(k_title_x + len);
  const int16_t y2 = static_cast<int16_t>(k_title_y + core.font_info.pixheight);
  const int32_t needed = platform::_imagesize(k_title_x, k_title_y, x2, y2);
  std::vector<std::byte> large;
  std::span<std::byte> image = globals::buffers.title_buffer;
  if (needed > static_cast<int32_t>(image.size())) {
    large.resize(static_cast<size_t>(needed));
    image = large;
  }
  platform::_getimage(k_title_x, k_title_y, x2, y2, image);

  // The XOR copy's x runs on across sweeps and wraps like any 16-bit value.
  int16_t newx = 11;
  int16_t newcolor = 1;
  int16_t kind = 0;
  auto& walk = palette::state;
  while (!platform::kbhit()) {
    newcolor = newcolor >= core.video_config.numcolors - 1 ? 1 : static_cast<int16_t>(newcolor + 1);
    for (int16_t x = k_title_x; x <= width - len - 18; x = static_cast<int16_t>(x + k_step)) {
      platform::_putimage(x, k_title_y, image, platform::_GPSET);
      platform::_putimage(newx, k_title_y, image, platform::_GXOR);
      newx = static_cast<int16_t>(newx + k_step);
      const uint32_t color = palette::get_color(kind, walk.r, walk.g, walk.b);
      platform::_remappalette(newcolor, color);
      walk.c_array[static_cast<size_t>(newcolor)] = color;
      if (core.scroll_flag) platform::_remappalette(1, color);
      if (platform::kbhit()) break;
    }
    draw_band();
    platform::_putimage(stop, k_title_y, image, platform::_GPSET);
  }

  palette::remap_std_palette();
  font_menu();
  set_cad_logorg();
}

}  // namespace workspace
