// Hostile files: deflate streams built from one compressed block repeated, and saved sessions
// rewritten through zlib.
#include "hostile_files.h"

#include <zlib.h>

#include <cstring>

namespace hostile {

namespace {

void put_be32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (24 - 8 * i));
}
uint32_t be32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}
uint32_t le32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 4; i-- > 0;) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}
void put_le(std::string& out, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i));
}

// 1 MiB of zeros as raw deflate blocks that end on a byte with the dictionary reset, so that the
// same bytes repeated are a valid stream of as many MiB.
constexpr uint64_t k_block = 1 << 20;
std::string zero_block() {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string zeros(k_block, '\0');
  std::string out(deflateBound(&z, k_block) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(zeros.data());
  z.avail_in = static_cast<uInt>(zeros.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FULL_FLUSH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

std::string zlib_zeros(uint64_t inflated) {
  std::string stream = "\x78\xDA";  // zlib header: deflate, 32 KB window, best compression
  const std::string block = zero_block();
  for (uint64_t i = 0; i < inflated / k_block; ++i) stream += block;
  // The rest, and the final block, from zlib itself.
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string rest(inflated % k_block, '\0');
  std::string out(deflateBound(&z, rest.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(rest.data());
  z.avail_in = static_cast<uInt>(rest.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  stream += out;
  // Adler-32 of n zeros: the sum of bytes stays 1, the sum of sums is n.
  put_be32(stream, static_cast<uint32_t>((inflated % 65521) << 16 | 1));
  return stream;
}

std::string zlib_pack(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

uint32_t crc_of(std::string_view s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// The globals' blob: u16 count, then per global u8 name length, the name, u8 width, u16 count and
// the values. False when `blob` is not one, whole.
bool parse_globals(std::string_view blob, std::vector<Global>& out) {
  if (blob.size() < 2) return false;
  const size_t n = static_cast<uint8_t>(blob[0]) | static_cast<size_t>(static_cast<uint8_t>(blob[1])) << 8;
  size_t at = 2;
  for (size_t i = 0; i < n; ++i) {
    if (at >= blob.size()) return false;
    Global g;
    const size_t len = static_cast<uint8_t>(blob[at++]);
    if (blob.size() - at < len + 3) return false;
    g.name = std::string(blob.substr(at, len));
    at += len;
    g.width = static_cast<uint8_t>(blob[at]);
    g.count = static_cast<uint16_t>(static_cast<uint8_t>(blob[at + 1]) | static_cast<uint8_t>(blob[at + 2]) << 8);
    at += 3;
    const size_t size = bytes_of(g.width) * g.count;
    if (size == 0 || blob.size() - at < size) return false;
    g.values = std::string(blob.substr(at, size));
    at += size;
    out.push_back(std::move(g));
  }
  return at == blob.size();
}

}  // namespace

std::string png_chunk(std::string_view type, std::string_view data) {
  std::string out;
  put_be32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type) + std::string(data);
  out += body;
  put_be32(out, crc_of(body));
  return out;
}

std::string zero_png(uint32_t width, uint32_t height, uint64_t inflated) {
  std::string ihdr;
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  ihdr += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, palette, deflate, no filter, not interlaced
  std::string plte;
  for (int i = 0; i < 16; ++i) plte += std::string(3, static_cast<char>(i * 17));
  std::string out = "\x89PNG\r\n\x1a\n" + png_chunk("IHDR", ihdr) + png_chunk("PLTE", plte);
  const std::string stream = zlib_zeros(inflated);
  constexpr size_t k_idat = 1 << 20;
  for (size_t at = 0; at < stream.size(); at += k_idat) out += png_chunk("IDAT", std::string_view(stream).substr(at, k_idat));
  return out + png_chunk("IEND", "");
}

size_t bytes_of(uint8_t width) {
  switch (width) {
    case 1: case 2: return 1;
    case 3: case 4: return 2;
    case 5: return 4;
    default: return 0;
  }
}

Global* Session::find(std::string_view name) {
  for (Global& g : globals) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

std::optional<Session> take_apart(const std::string& png) {
  size_t at = 8;
  while (at + 12 <= png.size() && png.compare(at + 4, 4, "qoSN") != 0) at += 12 + be32(png, at);
  if (at + 12 > png.size()) return std::nullopt;
  const std::string payload = png.substr(at + 8, be32(png, at));
  // The session's header: magic, version, zero, the raw length and the raw bytes' CRC-32.
  constexpr size_t k_header = 16;
  if (payload.size() < k_header) return std::nullopt;
  uLongf raw_len = le32(payload, 8);
  std::string raw(raw_len, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_len, reinterpret_cast<const Bytef*>(payload.data()) + k_header,
                 static_cast<uLong>(payload.size() - k_header)) != Z_OK) {
    return std::nullopt;
  }
  Session s;
  s.before_chunk = png.substr(0, at);
  s.after_chunk = png.substr(at + 12 + payload.size());
  s.header = payload.substr(0, k_header);
  // The globals come last, after their length: the place where the length says what follows.
  for (size_t blob = raw.size(); blob >= 4; --blob) {
    if (le32(raw, blob - 4) != raw.size() - blob) continue;
    std::vector<Global> globals;
    if (!parse_globals(std::string_view(raw).substr(blob), globals)) continue;
    s.raw_head = raw.substr(0, blob - 4);
    s.globals = std::move(globals);
    return s;
  }
  return std::nullopt;
}

std::string put_together(const Session& s) {
  std::string blob;
  put_le(blob, s.globals.size(), 2);
  for (const Global& g : s.globals) {
    put_le(blob, g.name.size(), 1);
    blob += g.name;
    put_le(blob, g.width, 1);
    put_le(blob, g.count, 2);
    blob += g.values;
  }
  std::string raw = s.raw_head;
  put_le(raw, blob.size(), 4);
  raw += blob;
  std::string header = s.header;
  for (int i = 0; i < 4; ++i) header[8 + static_cast<size_t>(i)] = static_cast<char>(raw.size() >> (8 * i));
  const uint32_t crc = crc_of(raw);
  for (int i = 0; i < 4; ++i) header[12 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
  return s.before_chunk + png_chunk("qoSN", header + zlib_pack(raw)) + s.after_chunk;
}

}  // namespace hostile
