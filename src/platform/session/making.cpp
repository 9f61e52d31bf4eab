// The making's chunk payload, and its recorder.
//
// Raw bytes (unsigned numbers as LEB128, signed ones zigzagged): the count of runs, then for each
// run its seed (signed), its cost scale (the 8 bytes of the double, little-endian), u8 whether
// the mouse is installed, its buttons, end_ns, the input's length and bytes, the count of files
// and each file: u8 kind, the name's length and bytes, then for a session the payload's length and
// bytes, for a picture its width, height, u8 indexed, the palette's count and its RGB triples, and
// the pixels' length and bytes.
//
// Sections: packing; the payload; the recorder.
#include "platform/session/making.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/capture/input_record.h"
#include "platform/host/script.h"
#include "platform/machine/machine.h"
#include "platform/session/byte_fields.h"
#include "platform/session/session_file.h"

namespace platform {

namespace {

constexpr uint8_t k_magic[4] = {'Q', 'R', 'L', 'M'};
constexpr size_t k_header = 16;
// Far above an hour's making (a few megabytes raw), far below what could exhaust memory.
constexpr uint64_t k_max_raw = uint64_t{96} << 20;
constexpr size_t k_max_name = 255;
// A kept picture is cropped to the drawing area, which is smaller than the screen.
constexpr uint64_t k_max_side = 640;

// ---- packing ----------------------------------------------------------------------------------

void put_unsigned(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

void put_signed(std::vector<uint8_t>& out, int64_t v) {
  put_unsigned(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

void put_bytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  put_unsigned(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads the raw bytes; the first failure stops everything after it.
struct Reader : FieldReader {
  using FieldReader::FieldReader;

  uint64_t take_unsigned() {
    uint64_t v = 0;
    for (int shift = 0; ok && shift < 64; shift += 7) {
      if (at >= data.size()) break;
      const uint8_t b = data[at++];
      v |= uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) return v;
    }
    ok = false;
    return 0;
  }
  int64_t take_signed() {
    const uint64_t v = take_unsigned();
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  // A length and that many bytes, the length no more than `most`.
  std::span<const uint8_t> take_bytes(uint64_t most) {
    const uint64_t n = take_unsigned();
    if (!ok || n > most || n > data.size() - at) {
      ok = false;
      return {};
    }
    auto s = data.subspan(at, static_cast<size_t>(n));
    at += static_cast<size_t>(n);
    return s;
  }
};

// ---- the payload ------------------------------------------------------------------------------

void put_file(std::vector<uint8_t>& raw, const MakingFile& f) {
  raw.push_back(static_cast<uint8_t>(f.kind));
  const std::string name = f.name.substr(0, k_max_name);
  put_bytes(raw, std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
  if (f.kind == MakingFile::Kind::session) put_bytes(raw, f.session);
  if (f.kind == MakingFile::Kind::picture) {
    const Picture& p = f.picture;
    put_unsigned(raw, static_cast<uint64_t>(p.width));
    put_unsigned(raw, static_cast<uint64_t>(p.height));
    raw.push_back(p.indexed ? 1 : 0);
    put_unsigned(raw, p.palette.size());
    for (const auto& c : p.palette) raw.insert(raw.end(), c.begin(), c.end());
    put_bytes(raw, p.pixels);
  }
}

void put_run(std::vector<uint8_t>& raw, const MakingRun& r) {
  put_signed(raw, r.seed);
  uint64_t scale_bits = 0;
  std::memcpy(&scale_bits, &r.cost_scale, 8);
  put_fixed(raw, scale_bits, 8);
  raw.push_back(r.mouse_installed ? 1 : 0);
  put_unsigned(raw, r.mouse_buttons);
  put_unsigned(raw, r.end_ns);
  put_bytes(raw, r.input);
  put_unsigned(raw, r.files.size());
  for (const MakingFile& f : r.files) put_file(raw, f);
}

// A file's record; "" when sound, else what is wrong with it.
const char* take_file(Reader& in, MakingFile& f) {
  const uint64_t kind = in.take_fixed(1);
  if (kind > 2) return "a file of an unknown kind";
  f.kind = static_cast<MakingFile::Kind>(kind);
  auto name = in.take_bytes(k_max_name);
  f.name.assign(name.begin(), name.end());
  if (f.kind == MakingFile::Kind::session) {
    auto session = in.take_bytes(k_max_raw);
    f.session.assign(session.begin(), session.end());
  }
  if (f.kind == MakingFile::Kind::picture) {
    Picture& p = f.picture;
    const uint64_t w = in.take_unsigned(), h = in.take_unsigned();
    const uint64_t indexed = in.take_fixed(1);
    if (!in.ok) return "";
    if (w > k_max_side || h > k_max_side || indexed > 1) return "a picture out of range";
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.indexed = indexed == 1;
    const uint64_t colors = in.take_unsigned();
    if (colors > 16 || (!p.indexed && colors != 0)) return "a picture out of range";
    for (uint64_t i = 0; i < colors && in.ok; ++i) {
      p.palette.push_back({static_cast<uint8_t>(in.take_fixed(1)), static_cast<uint8_t>(in.take_fixed(1)),
                           static_cast<uint8_t>(in.take_fixed(1))});
    }
    auto pixels = in.take_bytes(k_max_raw);
    if (in.ok && pixels.size() != w * h * (p.indexed ? 1 : 4)) return "a picture of the wrong size";
    p.pixels.assign(pixels.begin(), pixels.end());
  }
  return "";
}

// A run's record; "" when sound, else what is wrong with it.
const char* take_run(Reader& in, MakingRun& r) {
  r.seed = in.take_signed();
  const uint64_t scale_bits = in.take_fixed(8);
  double scale = 0.0;
  std::memcpy(&scale, &scale_bits, 8);
  const uint64_t mouse = in.take_fixed(1);
  const uint64_t buttons = in.take_unsigned();
  r.end_ns = in.take_unsigned();
  auto input = in.take_bytes(k_max_raw);
  r.input.assign(input.begin(), input.end());
  const uint64_t files = in.take_unsigned();
  if (!in.ok) return "";
  if (r.seed < 0 || r.seed > k_largest_seed) return "a run with a time of day out of range";
  // The speeds the command line takes.
  if (!(scale >= 0.01 && scale <= 100.0)) return "a run with a speed out of range";
  if (mouse > 1 || buttons > 255) return "a run with a mouse out of range";
  r.cost_scale = scale;
  r.mouse_installed = mouse == 1;
  r.mouse_buttons = static_cast<uint16_t>(buttons);
  // Every event readable, none after the end, and no more files than opens.
  RecordReader events(r.input);
  RecordedEvent e;
  uint64_t opens = 0;
  while (events.next(e)) {
    if (e.t_ns > r.end_ns) return "an event after its run's end";
    if (e.kind == RecordedEvent::Kind::open) ++opens;
  }
  if (events.damaged()) return "a run whose input does not read";
  if (files > opens) return "more files than opens";
  for (uint64_t i = 0; i < files && in.ok; ++i) {
    MakingFile f;
    if (const char* why = take_file(in, f); *why != '\0') return why;
    r.files.push_back(std::move(f));
  }
  return "";
}

}  // namespace

uint64_t Making::length_ns() const {
  uint64_t total = 0;
  for (const MakingRun& r : runs) total = r.end_ns > UINT64_MAX - total ? UINT64_MAX : total + r.end_ns;
  return total;
}

std::vector<uint8_t> encode_making(const Making& making) {
  std::vector<uint8_t> raw;
  put_unsigned(raw, making.runs.size());
  for (const MakingRun& r : making.runs) put_run(raw, r);

  uLongf packed_len = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(k_header + packed_len);
  compress2(out.data() + k_header, &packed_len, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
  out.resize(k_header + packed_len);
  std::vector<uint8_t> header(k_magic, k_magic + 4);
  put_fixed(header, k_making_version, 2);
  put_fixed(header, 0, 2);
  put_fixed(header, raw.size(), 4);
  put_fixed(header, crc32(0L, raw.data(), static_cast<uInt>(raw.size())), 4);
  std::memcpy(out.data(), header.data(), k_header);
  return out;
}

bool decode_making(std::span<const uint8_t> payload, Making& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  if (payload.size() < k_header || std::memcmp(payload.data(), k_magic, 4) != 0) {
    return fail("its making is not Quorlith's");
  }
  Reader head{payload.first(k_header)};
  head.take_fixed(4);
  const uint64_t version = head.take_fixed(2);
  head.take_fixed(2);
  const uint64_t raw_len = head.take_fixed(4);
  const uint64_t crc = head.take_fixed(4);
  if (version > k_making_version) return fail("its making was saved by a newer Quorlith");
  if (version != k_making_version) return fail("its making has an unknown version");
  if (raw_len > k_max_raw) return fail("its making is damaged (too large)");

  std::vector<uint8_t> raw(static_cast<size_t>(raw_len));
  uLongf got = static_cast<uLongf>(raw_len);
  const auto packed = payload.subspan(k_header);
  if (uncompress(raw.data(), &got, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || got != raw_len) {
    return fail("its making is damaged (it does not inflate)");
  }
  if (crc32(0L, raw.data(), static_cast<uInt>(raw.size())) != crc) return fail("its making is damaged (its checksum fails)");

  Reader in{raw};
  Making m;
  const uint64_t runs = in.take_unsigned();
  // Each run takes a dozen bytes at the least.
  if (!in.ok || runs > raw.size()) return fail("its making is damaged (cut short)");
  if (runs == 0) return fail("its making is damaged (it holds no run)");
  for (uint64_t i = 0; i < runs && in.ok; ++i) {
    MakingRun r;
    if (const char* why = take_run(in, r); *why != '\0') return fail(std::string("its making is damaged (") + why + ")");
    m.runs.push_back(std::move(r));
  }
  if (!in.ok) return fail("its making is damaged (cut short)");
  if (in.at != raw.size()) return fail("its making is damaged (extra bytes)");
  out = std::move(m);
  return true;
}

std::vector<uint8_t> encode_fitting_making(const Making& making, size_t& left_out) {
  left_out = 0;
  Making rest = making;
  while (!rest.runs.empty()) {
    std::vector<uint8_t> payload = encode_making(rest);
    if (payload.size() <= k_max_making_payload) return payload;
    rest.runs.erase(rest.runs.begin());
    ++left_out;
  }
  return {};
}

// ---- the recorder -----------------------------------------------------------------------------

MakingRecorder::MakingRecorder(const Machine& m, const InputRecord& record) : record_(record) {
  run_.seed = m.clock.time_of_day_base;
  run_.cost_scale = m.clock.cost_scale;
  run_.mouse_installed = m.mouse.installed;
  run_.mouse_buttons = m.mouse.buttons;
}

void MakingRecorder::opened(const std::string& path, const OpenedFile* file, int area_w, int area_h) {
  MakingFile kept;
  const size_t slash = path.find_last_of('/');
  kept.name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (file != nullptr && file->session) {
    kept.kind = MakingFile::Kind::session;
    kept.session = file->session_payload;
    // What led to it comes first, each run once however often it was opened.
    if (file->making) {
      for (const MakingRun& r : file->making->runs) {
        if (std::find(carried_.begin(), carried_.end(), r) == carried_.end()) carried_.push_back(r);
      }
    }
  } else if (file != nullptr) {
    kept.kind = MakingFile::Kind::picture;
    const Picture& p = file->picture;
    Picture& c = kept.picture;
    c.indexed = p.indexed;
    c.palette = p.palette;
    c.width = std::clamp(std::min(p.width, area_w), 0, static_cast<int>(k_max_side));
    c.height = std::clamp(std::min(p.height, area_h), 0, static_cast<int>(k_max_side));
    const size_t channels = p.indexed ? 1 : 4;
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* row = p.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width) * channels;
      c.pixels.insert(c.pixels.end(), row, row + static_cast<size_t>(c.width) * channels);
    }
  }
  run_.files.push_back(std::move(kept));
}

Making MakingRecorder::making_at(uint64_t end_ns) const {
  Making making;
  making.runs = carried_;
  MakingRun run = run_;
  run.end_ns = end_ns;
  // Mostly the session is the present one, and the record holds nothing after it.
  size_t opens = record_.opens();
  if (record_.last_ns() <= end_ns) {
    run.input = record_.bytes();
  } else {
    run.input = record_up_to(record_.bytes(), end_ns);
    RecordReader events(run.input);
    RecordedEvent e;
    opens = 0;
    while (events.next(e)) opens += e.kind == RecordedEvent::Kind::open ? 1 : 0;
  }
  // The files of the opens it holds, no more.
  if (run.files.size() > opens) run.files.resize(opens);
  making.runs.push_back(std::move(run));
  return making;
}

}  // namespace platform
