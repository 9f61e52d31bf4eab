// The graphics library: the 640x480 16-colour mode, its palette and every drawing operation.
//
// Sections: types and constants; video mode and configuration; colours and palette;
// view origin and position; pixels, lines and figures; fills; images; text cells; fonts.
// Coordinates are 16-bit and relative to the view origin; everything clips at the screen edges.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// ---- types and constants ----------------------------------------------------------------

inline constexpr int k_screen_width = 640;
inline constexpr int k_screen_height = 480;
inline constexpr int k_text_rows = 30;
inline constexpr int k_text_cols = 80;
inline constexpr int k_cell_width = 8;
inline constexpr int k_cell_height = 16;

struct videoconfig {
  int16_t numxpixels = 0, numypixels = 0;
  int16_t numtextcols = 0, numtextrows = 0;
  int16_t numcolors = 0;
  int16_t bitsperpixel = 0;
  int16_t numvideopages = 0;
  int16_t mode = 0;
  int16_t adapter = 0, monitor = 0, memory = 0;
};

struct xycoord {
  int16_t xcoord = 0, ycoord = 0;
};

struct rccoord {
  int16_t row = 1, col = 1;
};

struct _fontinfo {
  int16_t type = 0;       // 0 raster, 1 vector
  int16_t ascent = 0;     // pixels from the top of the cell to the baseline
  int16_t pixwidth = 0;   // 0 for a proportional font
  int16_t pixheight = 0;  // cell height in pixels
  int16_t avgwidth = 0;   // average character width in pixels
  char filename[81] = {};
  char facename[32] = {};
};

// Controls of _rectangle, _ellipse and _pie.
inline constexpr int16_t _GBORDER = 2;
inline constexpr int16_t _GFILLINTERIOR = 3;

// Actions of _putimage.
inline constexpr int16_t _GOR = 0;
inline constexpr int16_t _GAND = 1;
inline constexpr int16_t _GPRESET = 2;
inline constexpr int16_t _GPSET = 3;
inline constexpr int16_t _GXOR = 4;

// Video modes.
inline constexpr int16_t _DEFAULTMODE = -1;
inline constexpr int16_t _MAXRESMODE = -3;
inline constexpr int16_t _VRES16COLOR = 18;

using FillMask = std::array<uint8_t, 8>;

// The VGA's default 16-colour palette, installed with the graphics mode (0x00BBGGRR, 6-bit channels).
inline constexpr std::array<uint32_t, 16> k_default_palette = {
    0x000000, 0x2A0000, 0x002A00, 0x2A2A00, 0x00002A, 0x2A002A, 0x00152A, 0x2A2A2A,
    0x151515, 0x3F1515, 0x153F15, 0x3F3F15, 0x15153F, 0x3F153F, 0x153F3F, 0x3F3F3F};

// ---- video mode and configuration ---------------------------------------------------------

// -3: the 640x480 16-colour mode, answering its text row count (30), 0 when no display opens.
// -1: back to the text console.
int16_t _setvideomode(int16_t mode);
videoconfig* _getvideoconfig(videoconfig* config);
// 0 clears the whole screen to index 0 and homes the text position.
void _clearscreen(int16_t area);

// ---- colours and palette ------------------------------------------------------------------

// Indices outside 0..15 (negatives too) act as 15. Returns the previous colour.
int16_t _setcolor(int16_t color);
int16_t _getcolor();
// Palette values are 0x00BBGGRR with 6-bit channels. Returns the previous value.
uint32_t _remappalette(int16_t index, uint32_t value);
int16_t _remapallpalette(const uint32_t* values);  // 16 values
uint32_t _setbkcolor(uint32_t value);              // palette entry 0
uint32_t _getbkcolor();

// ---- view origin and position -------------------------------------------------------------

xycoord _setvieworg(int16_t x, int16_t y);  // physical point; returns the previous origin
xycoord _getviewcoord(int16_t x, int16_t y);  // physical to view coordinates
xycoord _getphyscoord(int16_t x, int16_t y);  // view to physical coordinates
xycoord _moveto(int16_t x, int16_t y);
xycoord _getcurrentposition();

// ---- pixels, lines and figures --------------------------------------------------------------

int16_t _setpixel(int16_t x, int16_t y);  // previous index, -1 off the screen
int16_t _getpixel(int16_t x, int16_t y);  // -1 off the screen
void _setlinestyle(uint16_t mask);
uint16_t _getlinestyle();
int16_t _lineto(int16_t x, int16_t y);
int16_t _rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t _ellipse(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t _arc(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
             int16_t y4);
int16_t _pie(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
             int16_t x4, int16_t y4);

// ---- fills --------------------------------------------------------------------------------

void _setfillmask(const uint8_t* mask);  // 8 bytes, or nullptr for solid fills
uint8_t* _getfillmask(uint8_t* mask);    // nullptr when solid
int16_t _floodfill(int16_t x, int16_t y, int16_t boundary);

// ---- images -------------------------------------------------------------------------------

// Bytes that _getimage needs for the rectangle: 4 + h * 4 * ((w + 7) / 8).
int32_t _imagesize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Stores the rectangle into buffer; never writes past it (a too small buffer stores nothing).
void _getimage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<std::byte> buffer);
// Puts an image stored by _getimage with its top left at (x, y); not put unless wholly on screen.
void _putimage(int16_t x, int16_t y, std::span<const std::byte> image, int16_t action);

// ---- text cells ---------------------------------------------------------------------------

rccoord _settextposition(int16_t row, int16_t col);  // from 1; returns the previous position
rccoord _gettextposition();
int16_t _settextcolor(int16_t color);
int16_t _gettextcolor();
// In graphics mode: opaque 8x16 cells, '\n' to column 1 of the next row. In text mode:
// the text goes to the console (standard output).
void _outtext(const char* text);

// ---- fonts --------------------------------------------------------------------------------

// pattern: a DOS-style file pattern ("DIR\\*.FON"); answers the count of fonts registered,
// negative on error.
int16_t _registerfonts(const char* pattern);
void _unregisterfonts();
// Option string: t'face' hN wN b f p r v nN. Answers the font's index, negative when refused.
int16_t _setfont(const char* options);
int16_t _getfontinfo(_fontinfo* info);  // 0 when a font is set, -1 otherwise
void _outgtext(const char* text);
int16_t _getgtextextent(const char* text);
xycoord _setgtextvector(int16_t x, int16_t y);  // (0, 0) keeps the direction; returns previous

}  // namespace platform
