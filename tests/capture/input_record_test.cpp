// The input record: every kind of input, at nanosecond times, written as a script that gives the
// same input back when replayed.
#include "platform/capture/input_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/script.h"
#include "platform/machine/keys.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Passes undo and redo to a record, as the captures do.
class HostKeys final : public HostServices {
 public:
  explicit HostKeys(InputRecord& record) : record_(record) {}
  void safe_point(Machine&) override {}
  void host_key(Machine&, HostKey key) override { record_.heard_host_key(key); }
  void open_file(Machine&, const std::string&) override {}

 private:
  InputRecord& record_;
};

// Replays a script on a fresh machine with a record listening: what the record heard.
std::string replayed(const std::string& script, std::vector<uint8_t>& bytes, uint64_t end_ns) {
  ScriptError error;
  std::unique_ptr<ScriptPlayer> player = ScriptPlayer::parse(script, error);
  EXPECT_NE(player, nullptr) << error.line << ": " << error.message;
  if (!player) return {};
  Machine m;
  InputRecord record(m.clock);
  HostKeys host(record);
  m.host = &host;
  m.mouse.listener = &record;
  m.console.listener = &record;
  for (;;) {
    player->apply_due(m);
    std::optional<uint64_t> next = player->next_event_ns();
    if (!next) break;
    m.clock.now_ns = *next;
  }
  bytes.assign(m.console.bytes.begin(), m.console.bytes.end());
  return record.script_text(*player->seed(), end_ns, {});
}

TEST(InputRecord, every_kind_of_input_replays_as_it_was_heard) {
  Machine m;
  InputRecord record(m.clock);
  HostKeys host(record);
  m.host = &host;
  m.mouse.listener = &record;
  m.console.listener = &record;
  auto at = [&](uint64_t t) { m.clock.now_ns = t; };

  at(1234567);  // a wait in nanoseconds
  m.mouse.host_move_to(100, 200);
  m.mouse.host_move_to(90, 210);  // at the same time: no wait between
  at(3000000000ULL + 5000);       // seconds and microseconds
  m.mouse.host_button(0, true);
  m.mouse.host_mickeys(-17, 33);
  m.mouse.host_place(320, 240);
  m.mouse.host_move_to(-5, 700);  // off the screen, as a host pointer can be
  at(3002000000ULL);  // microseconds
  m.mouse.host_button(0, false);
  m.mouse.host_button(1, true);
  m.mouse.host_button(1, false);
  m.mouse.host_button(2, true);  // no such button: the driver ignores it, so does the record
  at(3100000000ULL);
  // Every key the keyboard has: the named keys in each shift state and the character keys.
  for (int k = 0; k < static_cast<int>(NamedKey::count_); ++k) {
    for (KeyModifiers mods : {KeyModifiers{}, KeyModifiers{true, false, false}, KeyModifiers{false, true, false},
                              KeyModifiers{false, false, true}}) {
      if (host_key_for_named_key(static_cast<NamedKey>(k), mods) == HostKey::none) {
        push_named_key(m.console, static_cast<NamedKey>(k), mods);
      }
    }
  }
  for (int c = 32; c <= 126; ++c) {
    for (KeyModifiers mods : {KeyModifiers{}, KeyModifiers{false, true, false}, KeyModifiers{false, false, true},
                              KeyModifiers{true, true, false}}) {
      if (host_key_for_character(static_cast<char>(c), mods) == HostKey::none) {
        push_character_key(m.console, static_cast<char>(c), mods);
      }
    }
  }
  host.host_key(m, HostKey::undo);
  host.host_key(m, HostKey::redo);
  host.host_key(m, HostKey::save);  // writes a file only: left out

  const uint64_t end = 3100000000ULL + 999;
  const std::string text = record.script_text(77, end, {"a header line"});
  EXPECT_EQ(text.rfind("seed 77\n# a header line\nwait 1234567ns\nmove 100 200\nmove 90 210\nwait 2s\nwait 998770433ns\npress left\n", 0), 0u) << text;
  EXPECT_EQ(text.find("# a key no script can name"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ctrl+s\n"), std::string::npos) << "the save is left out";

  std::vector<uint8_t> replay_bytes;
  EXPECT_EQ(replayed(text, replay_bytes, end), record.script_text(77, end, {}));
  EXPECT_EQ(replay_bytes, std::vector<uint8_t>(m.console.bytes.begin(), m.console.bytes.end()));
}

TEST(InputRecord, a_pause_longer_than_a_scripts_longest_wait_takes_several) {
  Machine m;
  InputRecord record(m.clock);
  m.clock.now_ns = 2 * 86400ULL * 1000000000ULL + 1;
  record.heard_key('x', false);
  const std::string text = record.script_text(1, m.clock.now_ns, {});
  EXPECT_EQ(text, "seed 1\nwait 86400s\nwait 86400s\nwait 1ns\nkey x\n");
  ScriptError error;
  std::unique_ptr<ScriptPlayer> player = ScriptPlayer::parse(text, error);
  ASSERT_NE(player, nullptr) << error.message;
  EXPECT_EQ(player->next_event_ns(), m.clock.now_ns);
}

TEST(InputRecord, a_dropped_file_is_a_comment_at_its_time) {
  Machine m;
  InputRecord record(m.clock);
  m.clock.now_ns = 5000000;
  record.heard_note("a file was dropped here\n(not replayed): x.png");
  EXPECT_EQ(record.script_text(1, 6000000, {}), "seed 1\nwait 5ms\n# a file was dropped here (not replayed): x.png\nwait 1ms\n");
}

TEST(InputRecord, input_at_a_sync_keeps_the_syncs_millisecond_and_in_a_key_read_its_nanosecond) {
  Machine m;
  InputRecord record(m.clock, &m.in_input_wait);
  struct Heard {
    uint64_t at_ns;
    bool waiting;
    uint64_t kept_ns;
  };
  const Heard heard[] = {
      {1234567, false, 1000000},     // at a sync: its millisecond
      {2000000, false, 2000000},
      {5000123, true, 5000123},      // in a key read: exact
      {5000900, false, 5000123},     // a sync after it in the same millisecond: never before it
      {7999999, false, 7000000},
      {9000001, true, 9000001},
  };
  for (const Heard& h : heard) {
    m.clock.now_ns = h.at_ns;
    m.in_input_wait = h.waiting;
    record.heard_key('a', false);
  }
  RecordReader in(record.bytes());
  RecordedEvent e;
  for (const Heard& h : heard) {
    ASSERT_TRUE(in.next(e));
    EXPECT_EQ(e.t_ns, h.kept_ns) << h.at_ns;
  }
  EXPECT_FALSE(in.next(e));
  EXPECT_FALSE(in.damaged());
}

}  // namespace
}  // namespace platform
