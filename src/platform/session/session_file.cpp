// Saved drawings as PNG files, in memory with libpng, and their files on disk.
//
// Sections: writing the PNG; reading a PNG; files.
#include "platform/session/session_file.h"

#include <png.h>

#include <zlib.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/graphics/present.h"
#include "platform/host/input_file.h"
#include "platform/host/message_text.h"

namespace platform {

namespace {

// libpng reports errors by longjmp; these hold the message, and nothing with a destructor lives
// in the frames it jumps over.
struct PngContext {
  char message[200] = "";
};

void on_png_error(png_structp png, png_const_charp text) {
  auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->message, sizeof ctx->message, "%s", text);
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

// ---- writing the PNG --------------------------------------------------------------------------

struct Sink {
  std::vector<uint8_t>* out;
};
void write_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + n);
}
void flush_nothing(png_structp) {}

bool write_png(PngContext& ctx, Sink& sink, const std::vector<uint8_t>& rows, int width, int height,
               const png_color* colors, std::vector<uint8_t>& chunk, std::vector<uint8_t>& making) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, on_png_error, on_png_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, write_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colors, 16);
  png_unknown_chunk unknown[2]{};
  int chunks = 0;
  if (!chunk.empty()) {
    std::memcpy(unknown[chunks].name, k_session_chunk, 5);
    unknown[chunks].data = chunk.data();
    unknown[chunks].size = chunk.size();
    unknown[chunks].location = PNG_HAVE_PLTE;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, reinterpret_cast<png_const_bytep>(k_session_chunk), 1);
    ++chunks;
  }
  // The making after the picture, so that a viewer shows the picture before reading past it.
  if (!making.empty()) {
    std::memcpy(unknown[chunks].name, k_making_chunk, 5);
    unknown[chunks].data = making.data();
    unknown[chunks].size = making.size();
    unknown[chunks].location = PNG_AFTER_IDAT;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, reinterpret_cast<png_const_bytep>(k_making_chunk), 1);
    ++chunks;
  }
  if (chunks > 0) png_set_unknown_chunks(png, info, unknown, chunks);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// ---- reading a PNG ----------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

struct Source {
  const std::vector<uint8_t>* in;
  Clock::time_point deadline;
  size_t at = 0;
};
void read_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (src->in->size() - src->at < n) png_error(png, "the file is cut short");
  if (Clock::now() > src->deadline) png_error(png, "it takes too long to read");
  std::memcpy(data, src->in->data() + src->at, n);
  src->at += n;
}

// Ancillary chunks that a picture is drawn without (five bytes each, libpng's list form).
constexpr png_byte k_unused_chunks[] = "zTXt\0iTXt\0tEXt\0iCCP\0sPLT\0eXIf\0";
constexpr int k_unused_chunk_count = 6;

// What read_png found, before it is turned into an OpenedFile.
struct Decoded {
  std::vector<uint8_t> chunk;
  bool has_chunk = false;
  bool too_large = false;
};

bool read_png(PngContext& ctx, Source& src, Decoded& d, Picture& pic) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, on_png_error, on_png_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  png_infop end = info == nullptr ? nullptr : png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (end == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, &end);
    return false;
  }
  png_set_read_fn(png, &src, read_bytes);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, reinterpret_cast<png_const_bytep>(k_session_chunk), 1);
  // Texts, colour profiles and the like are of no use here, and each compressed one would be
  // inflated: they are skipped unread.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, k_unused_chunks, k_unused_chunk_count);
  png_set_chunk_malloc_max(png, 8u << 20);
  // A damaged ancillary chunk is an error, not a warning: the session must not be lost quietly.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, color_type = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &color_type, nullptr, nullptr, nullptr);
  if (uint64_t{width} * height * 4 > k_max_decoded_bytes) {
    d.too_large = true;
    png_destroy_read_struct(&png, &info, &end);
    return false;
  }
  png_colorp colors = nullptr;
  int ncolors = 0;
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &colors, &ncolors);
  pic.indexed = color_type == PNG_COLOR_TYPE_PALETTE && ncolors <= 16;
  if (pic.indexed) {
    png_set_packing(png);
    for (int i = 0; i < ncolors; ++i) pic.palette.push_back({colors[i].red, colors[i].green, colors[i].blue});
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = png_get_rowbytes(png, info);
  pic.width = static_cast<int>(width);
  pic.height = static_cast<int>(height);
  pic.pixels.assign(stride * height, 0);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pic.pixels.data() + y * stride;
  png_read_image(png, rows.data());
  png_read_end(png, end);
  for (png_infop where : {info, end}) {
    png_unknown_chunkp chunks = nullptr;
    const int n = png_get_unknown_chunks(png, where, &chunks);
    for (int i = 0; i < n; ++i) {
      if (std::memcmp(chunks[i].name, k_session_chunk, 4) != 0) continue;
      if (d.has_chunk) png_error(png, "it holds two sessions");
      d.has_chunk = true;
      d.chunk.assign(chunks[i].data, chunks[i].data + chunks[i].size);
    }
  }
  png_destroy_read_struct(&png, &info, &end);
  return true;
}

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Every chunk must end within the file: libpng sizes some buffers by a chunk's stated length
// before reading it, so a stated 1 GB in a 1 KB file must never reach it.
bool chunks_fit(const std::vector<uint8_t>& file) {
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const uint32_t length = be32(file.data() + at);
    if (length > file.size() - at - 12) return false;
    if (std::memcmp(file.data() + at + 4, "IEND", 4) == 0) return true;
    at += 12 + size_t{length};
  }
  return false;
}

// The bytes the rows take before they are unfiltered, as the header promises them: a filter byte
// and the packed pixels of each row, of each of the seven passes when the picture is interlaced.
// 0 for a header libpng would refuse anyway.
uint64_t promised_image_bytes(uint64_t width, uint64_t height, int depth, int color_type, bool interlaced) {
  int channels = 0;
  switch (color_type) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return 0;
  }
  auto rows = [&](uint64_t w, uint64_t h) {
    return w == 0 || h == 0 ? 0 : h * (1 + (w * static_cast<uint64_t>(channels * depth) + 7) / 8);
  };
  if (!interlaced) return rows(width, height);
  struct Pass {
    uint64_t x0, y0, dx, dy;
  };
  constexpr Pass k_passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t total = 0;
  for (const Pass& p : k_passes) {
    const uint64_t w = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
    const uint64_t h = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
    total += rows(w, h);
  }
  return total;
}

// The making chunks taken out of the file, so that a damaged one (a bad checksum, which libpng
// refuses the file for) costs the file nothing but its making.
struct TakenMaking {
  std::vector<uint8_t> payload;
  int count = 0;
  bool checksum_fails = false;
};

// The file without its making chunks (chunks_fit has checked that every chunk ends within it).
std::vector<uint8_t> take_making(const std::vector<uint8_t>& file, TakenMaking& taken) {
  std::vector<uint8_t> rest(file.begin(), file.begin() + 8);
  rest.reserve(file.size());
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const uint32_t length = be32(file.data() + at);
    const size_t end = at + 12 + size_t{length};
    if (std::memcmp(file.data() + at + 4, k_making_chunk, 4) == 0) {
      ++taken.count;
      const uint32_t crc = static_cast<uint32_t>(crc32(0L, file.data() + at + 4, length + 4));
      if (crc != be32(file.data() + at + 8 + length)) taken.checksum_fails = true;
      taken.payload.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                           file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    } else {
      rest.insert(rest.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (std::memcmp(file.data() + at + 4, "IEND", 4) == 0) break;
    at = end;
  }
  return rest;
}

enum class ImageData { fits, too_much, too_slow };

// Inflates the IDAT chunks into a small buffer that is thrown away, only counting, and stops as
// soon as they hold more than `promised` bytes: a small picture whose data inflates to gigabytes
// costs no more than its header allows. A damaged stream is left for libpng to report.
ImageData check_image_data(const std::vector<uint8_t>& file, uint64_t promised, Clock::time_point deadline) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return ImageData::fits;
  uint8_t out[1 << 15];
  uint64_t inflated = 0;
  ImageData verdict = ImageData::fits;
  int ret = Z_OK;
  for (size_t at = 8; at + 12 <= file.size() && ret == Z_OK && verdict == ImageData::fits;) {
    const uint32_t length = be32(file.data() + at);
    if (std::memcmp(file.data() + at + 4, "IEND", 4) == 0) break;
    if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0) {
      z.next_in = const_cast<Bytef*>(file.data() + at + 8);
      z.avail_in = length;
      while (z.avail_in > 0 && ret == Z_OK && verdict == ImageData::fits) {
        z.next_out = out;
        z.avail_out = sizeof out;
        ret = inflate(&z, Z_NO_FLUSH);
        if (ret == Z_BUF_ERROR) ret = Z_OK;  // it wants the next chunk
        inflated += sizeof out - z.avail_out;
        if (inflated > promised) verdict = ImageData::too_much;
        else if (Clock::now() > deadline) verdict = ImageData::too_slow;
      }
    }
    at += 12 + size_t{length};
  }
  inflateEnd(&z);
  return verdict;
}

}  // namespace

bool encode_session_png(const Snapshot& s, int x1, int y1, int x2, int y2, std::vector<uint8_t>& png,
                        std::string& error, bool with_session, const Making* making) {
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                s.screen.data() + static_cast<size_t>(y1 + y) * k_screen_width + static_cast<size_t>(x1),
                static_cast<size_t>(width));
  }
  png_color colors[16];
  for (int i = 0; i < 16; ++i) {
    const uint32_t v = s.palette[static_cast<size_t>(i)];
    colors[i] = {dac_to_8bit(v & 0xFF), dac_to_8bit((v >> 8) & 0xFF), dac_to_8bit((v >> 16) & 0xFF)};
  }
  std::vector<uint8_t> chunk;
  if (with_session) chunk = encode_snapshot(s);
  std::vector<uint8_t> making_chunk;
  size_t left_out = 0;
  if (with_session && making != nullptr) making_chunk = encode_fitting_making(*making, left_out);
  PngContext ctx;
  Sink sink{&png};
  png.clear();
  if (!write_png(ctx, sink, rows, width, height, colors, chunk, making_chunk)) {
    error = ctx.message[0] != '\0' ? ctx.message : "the picture could not be encoded";
    return false;
  }
  return true;
}

bool decode_session_png(const std::vector<uint8_t>& whole_file, OpenedFile& out, std::string& error) {
  if (whole_file.size() < 8 || png_sig_cmp(whole_file.data(), 0, 8) != 0) {
    error = "it is not a PNG file";
    return false;
  }
  if (!chunks_fit(whole_file)) {
    error = "it is damaged (cut short)";
    return false;
  }
  TakenMaking taken;
  const std::vector<uint8_t> file = take_making(whole_file, taken);
  const Clock::time_point deadline = Clock::now() + k_decode_budget;
  // The size is known from the header: a huge picture is refused before anything is decoded, and
  // image data beyond what the header promises before libpng inflates any of it.
  if (file.size() >= 29 && std::memcmp(file.data() + 12, "IHDR", 4) == 0) {
    const uint64_t width = be32(file.data() + 16), height = be32(file.data() + 20);
    if (width * height * 4 > k_max_decoded_bytes) {
      error = "its picture is too large (more than 64 MB decoded)";
      return false;
    }
    const uint64_t promised = promised_image_bytes(width, height, file[24], file[25], file[28] == 1);
    switch (check_image_data(file, promised, deadline)) {
      case ImageData::fits: break;
      case ImageData::too_much:
        error = "it is damaged (its picture data inflates beyond what its header promises)";
        return false;
      case ImageData::too_slow:
        error = "it is damaged (it takes too long to read)";
        return false;
    }
  }
  PngContext ctx;
  Source src{&file, deadline};
  Decoded d;
  OpenedFile result;
  if (!read_png(ctx, src, d, result.picture)) {
    if (d.too_large) {
      error = "its picture is too large (more than 64 MB decoded)";
    } else {
      // libpng's words may carry a chunk's name, which is the file's.
      error = "it is damaged (" + (ctx.message[0] != '\0' ? escaped(ctx.message) : std::string("unreadable")) + ")";
    }
    return false;
  }
  if (d.has_chunk) {
    Snapshot s;
    if (!decode_snapshot(d.chunk, s, error)) return false;
    result.session = std::move(s);
    result.session_payload = std::move(d.chunk);
    result.picture = {};
    // A making that does not read costs the file nothing but the making.
    if (taken.count > 1) {
      result.making_error = "it holds two makings";
    } else if (taken.checksum_fails) {
      result.making_error = "its making is damaged (its chunk fails its checksum)";
    } else if (taken.count == 1) {
      Making making;
      if (decode_making(taken.payload, making, result.making_error)) result.making = std::move(making);
    }
  }
  out = std::move(result);
  return true;
}

// ---- files ------------------------------------------------------------------------------------

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error, uint64_t limit) {
  return read_input_file(path, limit, bytes, error);
}

}  // namespace platform
