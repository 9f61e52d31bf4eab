// The host's session services: save (Ctrl+S), open (--open, a dropped file), undo (Ctrl+Z) and
// redo (Ctrl+Y, Ctrl+Shift+Z). Requests wait for the main loop's safe point, so a save pressed in
// a dialog happens once the dialog has closed.
#pragma once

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

  // --open: the file is read and checked now, so a bad one is reported before the program
  // starts; it opens at the first safe point. False (with the message printed) when refused.
  bool open_at_start(const std::string& path);

  // Saves and opens refused so far.
  int failures() const { return failures_; }
  const History& history() const { return history_; }

 private:
  enum class Kind { save, undo, redo, open };
  struct Request {
    Kind kind;
    std::string path;
    std::optional<OpenedFile> file;  // already read (--open)
  };

  void save(Machine& m);
  void open(Machine& m, Request& request);
  void refuse(Machine& m, const std::string& message);

  std::string save_dir_;
  History history_;
  std::vector<Request> pending_;
  int failures_ = 0;
};

}  // namespace platform
