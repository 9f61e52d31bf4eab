// The session's requests in order: a save behind an undo keeps what the undo gives, an undo that
// cannot wait through a dialog is refused and never done later, a save in a dialog keeps the
// drawing of the last main-loop pass.
#include "platform/session/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/machine/machine.h"
#include "session_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using session_test::install;
using session_test::paint;
using session_test::pixel;

class SessionRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    install(*m);
    fs::remove_all(dir);
    enter(Phase::main_loop);
    session.safe_point(*m);  // the first pass
  }
  void TearDown() override { fs::remove_all(dir); }

  void enter(Phase p) {
    const Phase from = m->phase;
    m->phase = p;
    session.phase_changed(*m, from);
  }
  // The one saved file's pixel at the drawing area's (x, y).
  int saved_pixel(int x, int y) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1) return -1;
    std::vector<uint8_t> bytes;
    std::string error;
    OpenedFile file;
    if (!read_file(files[0].string(), bytes, error) || !decode_session_png(bytes, file, error)) return -1;
    if (!file.session) return -1;
    return file.session->screen[static_cast<size_t>(y) * k_screen_width + static_cast<size_t>(x)];
  }

  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  const fs::path dir = fs::temp_directory_path() / ("quorlith-session-requests-" + std::to_string(::getpid()));
  Session session{dir.string()};
};

TEST_F(SessionRequests, a_save_asked_for_after_an_undo_keeps_the_drawing_the_undo_gives) {
  paint(*m, 150, 80, 4);
  session.safe_point(*m);  // a step
  session.host_key(*m, HostKey::undo);
  enter(Phase::drawing);  // a press before the pass ends: a save asked for now waits too
  session.host_key(*m, HostKey::save);
  enter(Phase::main_loop);
  session.safe_point(*m);
  EXPECT_EQ(pixel(*m, 150, 80), 0);
  EXPECT_EQ(saved_pixel(150, 80), 0);
}

TEST_F(SessionRequests, an_undo_that_a_dialog_overtakes_is_refused_and_never_done_later) {
  paint(*m, 150, 80, 4);
  session.safe_point(*m);
  session.host_key(*m, HostKey::undo);
  enter(Phase::dialog);
  paint(*m, 160, 90, 7);  // the dialog's box
  enter(Phase::main_loop);
  session.safe_point(*m);
  EXPECT_EQ(pixel(*m, 150, 80), 4);
  EXPECT_EQ(session.history().redo_depth(), 0u);
}

TEST_F(SessionRequests, a_save_in_a_dialog_keeps_the_drawing_of_the_last_pass) {
  paint(*m, 150, 80, 4);
  session.safe_point(*m);
  enter(Phase::dialog);
  paint(*m, 150, 80, 7);  // the dialog's box over the drawing
  session.host_key(*m, HostKey::save);
  EXPECT_EQ(saved_pixel(150, 80), 4);
}

}  // namespace
}  // namespace platform
