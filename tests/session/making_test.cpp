// The making's chunk payload: read back as written, every damage refused with its reason, a
// making too large left without its oldest runs; a saved file whose making is damaged still opens
// its session; the recorder's making ends where the session was taken.
#include "platform/session/making.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/capture/input_record.h"
#include "platform/machine/machine.h"
#include "platform/session/session_file.h"

namespace platform {
namespace {

// A record of a few events at known times, and its bytes.
std::vector<uint8_t> record_bytes(Machine& m, uint64_t last_ns) {
  InputRecord record(m.clock);
  m.clock.now_ns = 1000;
  record.heard_move(10, 20);
  m.clock.now_ns = 5000;
  record.heard_button(0, true);
  record.heard_key('a', false);
  record.heard_open();
  m.clock.now_ns = last_ns;
  record.heard_host_key(HostKey::undo);
  return record.bytes();
}

Making sample() {
  Machine m;
  Making making;
  MakingRun first;
  first.seed = 12345;
  first.cost_scale = 2.5;
  first.mouse_buttons = 3;
  first.end_ns = 9000;
  first.input = record_bytes(m, 9000);
  MakingFile picture;
  picture.kind = MakingFile::Kind::picture;
  picture.name = "photo.png";
  picture.picture.width = 2;
  picture.picture.height = 1;
  picture.picture.pixels = {1, 2, 3, 255, 4, 5, 6, 0};
  first.files.push_back(picture);
  MakingRun second;
  second.seed = 1;
  second.mouse_installed = false;
  second.end_ns = 20000;
  second.input = record_bytes(m, 15000);
  MakingFile session;
  session.kind = MakingFile::Kind::session;
  session.name = "earlier.png";
  session.session = {'Q', 'R', 'L', 'S', 9, 9};
  second.files.push_back(session);
  making.runs = {first, second};
  return making;
}

// The payload with its raw bytes replaced (and its header's length and checksum made right), so
// that only the reading of the raw bytes can refuse it.
std::vector<uint8_t> with_raw(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = encode_making(sample());
  out.resize(16);
  for (int i = 0; i < 4; ++i) out[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(raw.size() >> (8 * i));
  const uint32_t crc = static_cast<uint32_t>(crc32(0, raw.data(), static_cast<uInt>(raw.size())));
  for (int i = 0; i < 4; ++i) out[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
  uLongf packed = compressBound(static_cast<uLong>(raw.size()));
  out.resize(16 + packed);
  compress(out.data() + 16, &packed, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(16 + packed);
  return out;
}

// The raw bytes of a payload.
std::vector<uint8_t> raw_of(const std::vector<uint8_t>& payload) {
  uLongf length = payload[8] | payload[9] << 8 | payload[10] << 16 | static_cast<uLongf>(payload[11]) << 24;
  std::vector<uint8_t> raw(length);
  uncompress(raw.data(), &length, payload.data() + 16, static_cast<uLong>(payload.size() - 16));
  return raw;
}

TEST(Making, reads_back_as_written) {
  const Making making = sample();
  Making back;
  std::string error;
  ASSERT_TRUE(decode_making(encode_making(making), back, error)) << error;
  EXPECT_EQ(back, making);
  EXPECT_EQ(back.length_ns(), 29000u);
}

TEST(Making, a_damaged_payload_is_refused_with_its_reason) {
  const std::vector<uint8_t> good = encode_making(sample());
  const std::vector<uint8_t> raw = raw_of(good);
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> p = good;
    p[at] = value;
    return p;
  };
  // The first run's speed (its 8 bytes after the run count and the seed) set to 1000.
  std::vector<uint8_t> fast = raw;
  const double thousand = 1000.0;
  std::memcpy(fast.data() + 1 + 3, &thousand, 8);
  // The first run's end (after the speed, the mouse and its buttons) moved before its last event.
  std::vector<uint8_t> early = raw;
  early[1 + 3 + 8 + 1 + 1] = 0x10;  // 9000 as LEB128 is two bytes: 0xA8 0x46 -> 0x10 (16 ns)
  early.erase(early.begin() + 1 + 3 + 8 + 1 + 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
    const char* reason;
  };
  const Case cases[] = {
      {"not ours", changed(0, 'X'), "its making is not Quorlith's"},
      {"newer", changed(4, 9), "its making was saved by a newer Quorlith"},
      {"bit flipped", changed(good.size() - 2, good[good.size() - 2] ^ 0x10), "its making is damaged"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 4), "its making is damaged (it does not inflate)"},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10), "its making is not Quorlith's"},
      {"raw cut short", with_raw(std::vector<uint8_t>(raw.begin(), raw.end() - 3)), "its making is damaged"},
      {"extra bytes", with_raw([&] { auto r = raw; r.push_back(0); return r; }()), "its making is damaged (extra bytes)"},
      {"speed", with_raw(fast), "a run with a speed out of range"},
      {"event after the end", with_raw(early), "an event after its run's end"},
      {"runs beyond the bytes", with_raw({0xFF, 0xFF, 0x7F}), "its making is damaged (cut short)"},
      {"no run", with_raw({0x00}), "its making is damaged (it holds no run)"},
  };
  for (const Case& c : cases) {
    Making out = sample();
    const Making before = out;
    std::string error;
    EXPECT_FALSE(decode_making(c.payload, out, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(out, before) << c.what;
  }
}

TEST(Making, one_too_large_leaves_out_its_oldest_runs) {
  Making making = sample();
  // Random bytes do not compress: a note of the largest size in a run of its own.
  MakingRun big = making.runs[0];
  uint32_t x = 1;
  std::vector<uint8_t> noise(k_max_making_payload + 1000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  big.files[0].picture.width = 640;
  big.files[0].picture.height = static_cast<int>(noise.size() / 2560);
  noise.resize(static_cast<size_t>(big.files[0].picture.width * big.files[0].picture.height * 4));
  big.files[0].picture.pixels = noise;
  making.runs.insert(making.runs.begin(), big);
  size_t left_out = 0;
  const std::vector<uint8_t> payload = encode_fitting_making(making, left_out);
  EXPECT_EQ(left_out, 1u);
  EXPECT_LE(payload.size(), k_max_making_payload);
  Making back;
  std::string error;
  ASSERT_TRUE(decode_making(payload, back, error)) << error;
  EXPECT_EQ(back, sample());
  // The last run alone too large: no making at all.
  Making alone;
  alone.runs = {big};
  EXPECT_TRUE(encode_fitting_making(alone, left_out).empty());
}

TEST(Making, a_file_whose_making_is_damaged_opens_its_session_and_says_why) {
  Snapshot s;
  s.screen.assign(size_t{k_screen_width} * k_screen_height, 3);
  const Making making = sample();
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(encode_session_png(s, 10, 10, 49, 29, png, error, true, &making)) << error;
  OpenedFile sound;
  ASSERT_TRUE(decode_session_png(png, sound, error)) << error;
  ASSERT_TRUE(sound.making);
  EXPECT_EQ(*sound.making, making);
  EXPECT_TRUE(sound.making_error.empty());

  // A byte of the making's chunk flipped: the PNG's own checksum of the chunk fails.
  std::vector<uint8_t> damaged = png;
  const std::string type(k_making_chunk);
  size_t at = 8;
  while (std::string(damaged.begin() + static_cast<std::ptrdiff_t>(at + 4), damaged.begin() + static_cast<std::ptrdiff_t>(at + 8)) != type) {
    at += 12 + (size_t{damaged[at]} << 24 | size_t{damaged[at + 1]} << 16 | size_t{damaged[at + 2]} << 8 | damaged[at + 3]);
  }
  damaged[at + 20] ^= 0x40;
  OpenedFile opened;
  ASSERT_TRUE(decode_session_png(damaged, opened, error)) << error;
  ASSERT_TRUE(opened.session);
  EXPECT_EQ(opened.session->screen, s.screen);
  EXPECT_FALSE(opened.making);
  EXPECT_EQ(opened.making_error, "its making is damaged (its chunk fails its checksum)");

  // A bare picture keeps none.
  ASSERT_TRUE(encode_session_png(s, 10, 10, 49, 29, png, error, false, &making)) << error;
  OpenedFile bare;
  ASSERT_TRUE(decode_session_png(png, bare, error)) << error;
  EXPECT_FALSE(bare.making);
}

TEST(Making, the_recorder_keeps_what_came_before_the_session_and_the_files_opened) {
  Machine m;
  m.clock.time_of_day_base = 777;
  InputRecord record(m.clock);
  MakingRecorder recorder(m, record);
  m.clock.now_ns = 100;
  record.heard_open();
  OpenedFile earlier;
  earlier.session = Snapshot{};
  earlier.session_payload = {1, 2, 3};
  earlier.making = sample();
  recorder.opened("/somewhere/earlier.png", &earlier, 100, 100);
  m.clock.now_ns = 200;
  record.heard_key('q', false);
  m.clock.now_ns = 300;
  record.heard_open();
  OpenedFile photo;
  photo.picture.width = 4;
  photo.picture.height = 3;
  photo.picture.indexed = true;
  photo.picture.pixels.assign(12, 7);
  recorder.opened("photo.png", &photo, 2, 2);

  // Taken at 250: the second open came after.
  const Making at_250 = recorder.making_at(250);
  ASSERT_EQ(at_250.runs.size(), 3u);  // the opened file's two runs, then this one
  EXPECT_EQ(at_250.runs[0], sample().runs[0]);
  const MakingRun& run = at_250.runs[2];
  EXPECT_EQ(run.seed, 777);
  EXPECT_EQ(run.end_ns, 250u);
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].kind, MakingFile::Kind::session);
  EXPECT_EQ(run.files[0].name, "earlier.png");
  EXPECT_EQ(run.files[0].session, earlier.session_payload);
  RecordReader in(run.input);
  RecordedEvent e;
  std::vector<RecordedEvent::Kind> kinds;
  while (in.next(e)) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector{RecordedEvent::Kind::open, RecordedEvent::Kind::character}));

  // At 300 the picture too, cropped to the drawing area; the same file opened again carries its
  // runs once.
  recorder.opened("again.png", &earlier, 100, 100);
  const Making at_300 = recorder.making_at(300);
  ASSERT_EQ(at_300.runs.size(), 3u);
  ASSERT_EQ(at_300.runs[2].files.size(), 2u);
  const Picture& kept = at_300.runs[2].files[1].picture;
  EXPECT_EQ(kept.width, 2);
  EXPECT_EQ(kept.height, 2);
  EXPECT_EQ(kept.pixels, std::vector<uint8_t>(4, 7));
}

}  // namespace
}  // namespace platform
