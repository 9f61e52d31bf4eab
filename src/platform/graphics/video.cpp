// The graphics library's settings: video mode and configuration, screen clearing, colours and
// palette, view origin and current position, single pixels, line style and fill mask.
#include <algorithm>
#include <utility>

#include "platform/graphics/graphics.h"
#include "platform/graphics/private/library.h"

namespace platform {

namespace {

// Keeps the drawing settings, palette and mode flag of the machine's GraphicsState, and charges
// emulated cost for the calls through Machine::spend or gfx::finish. Entering graphics mode resets
// the settings and palette, so anything set before _setvideomode is lost. Palette changes raise
// palette_generation without touching pixels, which hold only colour indices. The pixel calls add
// the view origin first and test the result against the screen before they reach the framebuffer.
constexpr uint32_t k_dac_mask = 0x3F3F3F;  // three 6-bit channels
constexpr int16_t k_text_mode_rows = 25;  // the console the program started from

// Resetting the settings drops the colour, origin, position, line style and fill mask together.
// Both generations go up because picture and palette have both changed.
void enter_graphics_mode(GraphicsState& g) {
  g.graphics_mode = true;
  g.fb.pixels.fill(0);
  g.fb.mark_all_changed();
  g.palette = k_default_palette;
  g.settings = {};
  ++g.frame_generation;
  ++g.palette_generation;
}

}  // namespace

// ---- video mode and configuration -------------------------------------------------------------

int16_t _setvideomode(int16_t mode) {
  Machine& m = machine();
  m.spend(Cost::call);
  GraphicsState& g = m.graphics;
  if (mode == _MAXRESMODE || mode == _VRES16COLOR) {
    // The display is opened before any state changes, so a refusal returns 0 with the previous
    // mode, picture and settings intact. With no backend the mode change goes ahead. Asking again
    // while already in graphics mode clears and resets everything once more.
    if (m.backend != nullptr && !m.backend->open_display(m)) return 0;
    enter_graphics_mode(g);
    m.spend(Cost::retrace_wait);
    m.spend(Cost::palette_entry, 16);
    return k_text_rows;
  }
  if (mode == _DEFAULTMODE) {
    // The framebuffer keeps the last graphics screen: a scripted run still shows it at the end.
    if (g.graphics_mode && m.backend != nullptr) m.backend->close_display(m);
    g.graphics_mode = false;
    return k_text_mode_rows;
  }
  return 0;  // no other mode exists on this adapter
}

// Fills a local copy and assigns it whole, so no field of the caller's old contents survives. The
// pixel dimensions are set only in graphics mode.
videoconfig* _getvideoconfig(videoconfig* config) {
  Machine& m = machine();
  m.spend(Cost::call);
  if (config == nullptr) return nullptr;
  videoconfig c;
  if (m.graphics.graphics_mode) {
    c.numxpixels = k_screen_width;
    c.numypixels = k_screen_height;
    c.numtextcols = k_text_cols;
    c.numtextrows = k_text_rows;
    c.numcolors = 16;
    c.bitsperpixel = 4;
    c.mode = _VRES16COLOR;
  } else {
    c.numtextcols = 80;
    c.numtextrows = k_text_mode_rows;
    c.numcolors = 16;
    c.mode = 3;  // 80x25 colour text
  }
  c.numvideopages = 1;
  c.memory = 256;
  *config = c;
  return config;
}

void _clearscreen(int16_t area) {
  (void)area;  // no viewport or text window is ever set: every area is the whole screen
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  // Pixels go to index 0, so the cleared screen shows whatever palette entry 0 holds. The text
  // position is reset, but the graphics position, colours and origin stay.
  g.fb.pixels.fill(0);
  g.fb.mark_all_changed();
  g.settings.text_position = {};
  gfx::finish(m, g.fb.pixels.size());
}

// ---- colours and palette ----------------------------------------------------------------------

int16_t _setcolor(int16_t color) {
  Machine& m = machine();
  m.spend(Cost::call);
  int16_t previous = m.graphics.settings.color;
  m.graphics.settings.color = gfx::clamp_color(color);
  return previous;
}

int16_t _getcolor() {
  Machine& m = machine();
  m.spend(Cost::call);
  return m.graphics.settings.color;
}

uint32_t _remappalette(int16_t index, uint32_t value) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  uint8_t i = gfx::clamp_color(index);
  uint32_t previous = g.palette[i];
  // The mask drops high bits and does not scale: a channel of 0xFF becomes 0x3F, but 0x40 becomes
  // 0.
  g.palette[i] = value & k_dac_mask;
  ++g.palette_generation;
  m.spend(Cost::call);
  m.spend(Cost::retrace_wait);
  m.spend(Cost::palette_entry);
  return previous;
}

// Expects 16 readable entries. The whole set counts as one palette change with one retrace wait;
// the result is -1 on success and 0 for null.
int16_t _remapallpalette(const uint32_t* values) {
  Machine& m = machine();
  m.spend(Cost::call);
  if (values == nullptr) return 0;
  GraphicsState& g = m.graphics;
  for (int i = 0; i < 16; ++i) g.palette[i] = values[i] & k_dac_mask;
  ++g.palette_generation;
  m.spend(Cost::retrace_wait);
  m.spend(Cost::palette_entry, 16);
  return -1;
}

// The background is palette entry 0, so pixels of index 0 change colour without being redrawn.
uint32_t _setbkcolor(uint32_t value) { return _remappalette(0, value); }

uint32_t _getbkcolor() {
  Machine& m = machine();
  m.spend(Cost::call);
  return m.graphics.palette[0];
}

// ---- view origin and position -----------------------------------------------------------------

xycoord _setvieworg(int16_t x, int16_t y) {
  Machine& m = machine();
  m.spend(Cost::call);
  xycoord previous = m.graphics.settings.origin;
  // Affects later translations only: pixels already drawn and the stored current position are not
  // shifted.
  m.graphics.settings.origin = {x, y};
  return previous;
}

// Physical to view: with the origin at (100, 50), physical (120, 40) gives (20, -10).
// _getphyscoord is the inverse.
xycoord _getviewcoord(int16_t x, int16_t y) {
  Machine& m = machine();
  m.spend(Cost::call);
  const xycoord& o = m.graphics.settings.origin;
  return {static_cast<int16_t>(x - o.xcoord), static_cast<int16_t>(y - o.ycoord)};
}

xycoord _getphyscoord(int16_t x, int16_t y) {
  Machine& m = machine();
  m.spend(Cost::call);
  const xycoord& o = m.graphics.settings.origin;
  // The sum is computed as int and then narrowed, so a result outside int16_t wraps: 32767 + 1
  // gives -32768.
  return {static_cast<int16_t>(x + o.xcoord), static_cast<int16_t>(y + o.ycoord)};
}

xycoord _moveto(int16_t x, int16_t y) {
  Machine& m = machine();
  m.spend(Cost::call);
  xycoord previous = m.graphics.settings.position;
  m.graphics.settings.position = {x, y};
  return previous;
}

xycoord _getcurrentposition() {
  Machine& m = machine();
  m.spend(Cost::call);
  return m.graphics.settings.position;
}

// ---- single pixels, line style, fill mask -----------------------------------------------------

int16_t _setpixel(int16_t x, int16_t y) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  int px = gfx::phys_x(g, x), py = gfx::phys_y(g, y);
  // This test must come before raw_row, since px and py may lie outside the framebuffer.
  if (!raster::on_screen(px, py)) {
    gfx::finish(m, 0);
    return -1;
  }
  uint8_t& pixel = g.fb.raw_row(py)[px];
  // pixel is a reference, so the old value has to be copied before the write below.
  int16_t previous = pixel;
  // A row is marked only when its content really changes; setting the same colour again leaves it
  // unmarked.
  if (pixel != g.settings.color) {
    pixel = g.settings.color;
    g.fb.mark_changed(py);
  }
  gfx::finish(m, 1);
  return previous;
}

int16_t _getpixel(int16_t x, int16_t y) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  m.spend(Cost::call);
  int px = gfx::phys_x(g, x), py = gfx::phys_y(g, y);
  if (!raster::on_screen(px, py)) return -1;
  m.spend(Cost::pixel_read);
  return std::as_const(g.fb).row(py)[px];
}

void _setlinestyle(uint16_t mask) {
  Machine& m = machine();
  m.spend(Cost::call);
  m.graphics.settings.linestyle = mask;
}

uint16_t _getlinestyle() {
  Machine& m = machine();
  m.spend(Cost::call);
  return m.graphics.settings.linestyle;
}

// Null selects solid fill and leaves the stored bytes alone. Otherwise eight bytes are copied, so
// the caller's buffer may be reused afterwards.
void _setfillmask(const uint8_t* mask) {
  Machine& m = machine();
  m.spend(Cost::call);
  GraphicsState& g = m.graphics;
  g.settings.fill_solid = mask == nullptr;
  if (mask != nullptr) std::copy(mask, mask + 8, g.settings.fillmask.begin());
}

uint8_t* _getfillmask(uint8_t* mask) {
  Machine& m = machine();
  m.spend(Cost::call);
  const GraphicsState& g = m.graphics;
  // Null means solid fill or no buffer given; in both cases nothing is written.
  if (g.settings.fill_solid || mask == nullptr) return nullptr;
  std::copy(g.settings.fillmask.begin(), g.settings.fillmask.end(), mask);
  return mask;
}

}  // namespace platform
