// The host's session services: save (Ctrl+S), open (--open, a dropped file), undo (Ctrl+Z) and
// redo (Ctrl+Y, Ctrl+Shift+Z), wherever the program is.
//
// - A save happens at once. In the main loop and in text entry it waits only for the program's
//   next input wait, and keeps the screen as it stands there (the text typed so far included);
//   inside a dialog, prompt, help page, colour cycling or a figure's stages it keeps the drawing
//   as the last main-loop pass (or input wait of text entry) left it.
// - Undo, redo and opens restore the session, which happens only at the main loop's safe point.
//   Asked for in the main loop or during one of its drawing presses they wait for the next one,
//   within the pass. Undo and redo asked for anywhere else are refused with a message, never kept
//   for later; an open waits there, and says so.
// - When the program ends, the saves asked for are written first; an open still waiting is
//   reported on stderr as not opened.
// - A save keeps the drawing's making beside the session (Ctrl+Shift+S: without it).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/session/history.h"
#include "platform/session/session_file.h"

namespace platform {

// The pictures directory as XDG names it, in a folder "Quorlith"; the current directory when
// there is no home.
std::string default_save_dir();

class Session final : public HostServices {
 public:
  explicit Session(std::string save_dir);

  void safe_point(Machine& m) override;
  void host_key(Machine& m, HostKey key) override;
  void open_file(Machine& m, const std::string& path) override;
  void input_wait(Machine& m, InputRead read) override;
  void phase_changed(Machine& m, Phase from) override;
  void ending(Machine& m) override;

  // --open: the file is read and checked now, so a bad one is reported before the program
  // starts; it opens at the first safe point. False (with the message printed) when refused.
  bool open_at_start(const std::string& path);
  // A session read at start (the autosave's) put back at the first safe point as one undo step,
  // announced by `message`.
  void resume_at_start(Snapshot session, const std::string& path, std::string message);
  // The same with the file as read, its making carried into this run's.
  void resume_at_start(OpenedFile file, const std::string& path, std::string message);
  // A replay's session: nothing is ever saved, so no session is kept for a save.
  void keep_nothing() { keeps_ = Keeps::nothing; }
  // A time-lapse's session: of what a save would keep only the picture (the screen and the
  // palette, in snapshot_to_save), which the film ends on; the rest (the program's globals, the
  // settings) is left out, which spares the copy of the globals at every pass that drew.
  void keep_picture_only() { keeps_ = Keeps::picture; }
  // An undo, redo, save or open asked for and not yet served at a safe point.
  bool has_pending() const { return !pending_.empty(); }
  // A file dropped on the window as the replay of a making opens it: already read, by its name.
  void open_read(Machine& m, const std::string& path, OpenedFile file);
  // Where a save's making comes from (none: saves keep no making, --no-making): the making of
  // the session taken at end_ns.
  void making_source(std::function<std::optional<Making>(uint64_t end_ns)> source) { making_ = std::move(source); }
  // Told of each file an open reads, in the order of the opens (nullptr: it could not be read),
  // with the drawing area's inside, width and height: the making keeps them.
  void on_file_read(std::function<void(const std::string& path, const OpenedFile* file, int w, int h)> hook) {
    file_read_ = std::move(hook);
  }
  // Called wherever the session has looked at the program (each safe point, input wait and
  // change of phase once the main loop has begun), after its own work: the autosave.
  void after_each_look(std::function<void(Machine&)> hook) { after_each_look_ = std::move(hook); }

  // The session as a save keeps it now (see above): the screen as it stands at an input wait of
  // the main loop or of text entry, else the last one kept. Nothing before the first pass of the
  // main loop, when there is no session yet.
  std::optional<Snapshot> snapshot_to_save(const Machine& m) const;

  // Saves and opens refused or left undone so far.
  int failures() const { return failures_; }
  const History& history() const { return history_; }

 private:
  enum class Kind { save, undo, redo, open };
  struct Request {
    Kind kind;
    std::string path;
    std::optional<OpenedFile> file;  // already read (--open)
    bool announced = false;          // an open that waits has said so
    std::string message;             // said when it opened, in place of "Opened NAME"
    bool bare = false;               // a save without the making (Ctrl+Shift+S)
    bool resume = false;             // the autosave's drawing, which stays there if never served
  };

  void keep(const Machine& m, bool force = false);
  void serve_saves(Machine& m);
  void save(Machine& m, Phase phase, bool bare);
  void tell_file_read(const Machine& m, const std::string& path, const OpenedFile* file);
  void announce_opens(Machine& m);
  void serve_requests(Machine& m);
  void open(Machine& m, Request& request);
  void refuse(Machine& m, const std::string& message);

  std::string save_dir_;
  History history_;
  std::vector<Request> pending_;
  // The session as a save inside a dialog keeps it: taken at each safe point and at each input
  // wait of text entry, when something changed.
  std::optional<Snapshot> kept_;
  uint64_t kept_frame_ = 0, kept_palette_ = 0;
  uint64_t kept_changes_ = 0;  // Framebuffer::changes when kept_ was taken
  uint16_t kept_buttons_ = 0;
  bool key_since_kept_ = false;  // a key can change a setting and draw nothing
  bool passed_ = false;          // the main loop has begun: there is a session
  // The screen between the program's last key read of text entry and now is the text's.
  bool typed_ = false;
  // The main loop read a key: the command it starts is a step of its own.
  bool key_command_ = false;
  bool ended_ = false;
  enum class Keeps { everything, picture, nothing };
  Keeps keeps_ = Keeps::everything;
  int failures_ = 0;
  std::function<void(Machine&)> after_each_look_;
  std::function<std::optional<Making>(uint64_t)> making_;
  std::function<void(const std::string&, const OpenedFile*, int, int)> file_read_;
};

}  // namespace platform
