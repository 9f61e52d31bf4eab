// The autosave: the session kept without asking, in the same file format as a save, so that a
// run that ends any other way than by the quit prompt's Y (the window closed, a signal, a kill, a
// crash, a logout) is resumed at the next start.
//
// The folder holds the session ("autosave.png"), the one before it ("autosave-previous.png", so
// a crash during a write cannot lose both) and a marker of how the last run ended ("last-run").
// A write goes whole into a temporary file, is flushed to disk and renamed into place. The
// program's thread only takes a snapshot at the safe point (a copy of the screen and the
// globals); encoding and writing happen on a thread of the autosave's own, at most once a
// second, so a change is on disk about a second after its undo step. Where there are no threads
// the write happens at the safe point that finds it due, or when the caller asks for it (the page
// does, in its idle time, so that its safe points only take the snapshot).
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/session/session_file.h"
#include "platform/session/snapshot.h"

namespace platform {

struct Machine;
class History;

// The user's state directory as XDG names it (XDG_STATE_HOME, else ~/.local/state), in a folder
// "quorlith"; empty when there is no home.
std::string default_autosave_dir();

// What a start asks for: the usual (resume when the last run did not end by the quit prompt's
// Y), --new (a fresh start), --resume (whatever the last run left, however it ended).
enum class StartChoice { usual, fresh, resume };

// How a run ended, as its marker records it.
enum class Ending { quit, closed };

// A kept session found at start, to be resumed at the first safe point.
struct KeptSession {
  Snapshot snapshot;
  std::string path;
  std::string message;  // "Resumed the drawing of <time>: Ctrl+Z for a fresh start"
  OpenedFile file;      // the file as read, its making included (snapshot: its session)
};

// What the marker can say. "fresh": a run started fresh and kept nothing of its own yet, so the
// autosave there is older than it; "running": the autosave is that of a run that has not ended,
// or that ended without a word (killed, crashed); "closed": it ended by the window's close, a
// signal or the end of a script; "quit": by the quit prompt's Y.
enum class Marker { none, fresh, running, closed, quit };
Marker read_marker(const std::string& dir);

class Autosave {
 public:
  // threaded: write on a thread of its own (false: at the safe point, as the page does);
  // interval: how long after a write the next one waits, at the least.
  Autosave(std::string dir, bool threaded, std::chrono::milliseconds interval = k_interval);
  ~Autosave();
  Autosave(const Autosave&) = delete;
  Autosave& operator=(const Autosave&) = delete;

  // At start, before the program runs: claims the folder (one run at a time keeps its drawing
  // there) and finds what to resume. A kept file that cannot be read is set aside under another
  // name, never deleted, and reported on standard error. Nothing when there is nothing to resume.
  std::optional<KeptSession> prepare(StartChoice choice);

  // Wherever the session has looked at the program: when its history has changed since the
  // last look (a step kept, an undo, a redo, an open), hands the session as a save would keep it
  // now (`take`) to the writer; and shows what went wrong with a write.
  void observe(Machine& m, uint64_t changes, const std::function<std::optional<Snapshot>()>& take);
  // The run is over: the session as a save keeps it (`last`, when the history moved since the
  // last look) and any not yet written are written now, and the marker says how the run ended.
  // Nothing happens to the marker when the run never reached the main loop.
  void finish(Ending ending, uint64_t changes, std::optional<Snapshot> last);

  // Writes what waits for the interval now (where there is no writer thread: the page, when it
  // is being left).
  void flush();

  // Where there is no writer thread: what is due is written only when write_due() is called,
  // never at a safe point.
  void write_when_asked() { at_safe_point_ = false; }
  // Writes what is due now (a session once the interval since the last write has passed, a marker
  // at once); nothing with a writer thread.
  void write_due();
  // How long until what waits to be written is due (0: now); nothing when nothing waits.
  std::optional<std::chrono::milliseconds> due_in();

  // Whether the folder holds the session as it is at `changes`: the history has not moved since
  // the last look, nothing waits to be written and the last write went well (the page asks
  // before it is left).
  bool holds(uint64_t changes);

  bool active() const { return active_; }
  const std::string& dir() const { return dir_; }
  std::string path() const;
  std::string previous_path() const;
  // Notices for the overlay at the first safe point (a kept file set aside).
  const std::vector<std::string>& notices() const { return notices_; }
  // Where the making each write keeps comes from (none: no making, --no-making): the making of
  // the session taken at end_ns.
  void making_source(std::function<std::optional<Making>(uint64_t end_ns)> source) { making_ = std::move(source); }
  // Called after each file the writer finished (the page keeps the folder in its storage).
  void on_written(std::function<void()> callback) { written_ = std::move(callback); }

  static constexpr std::chrono::milliseconds k_interval{1000};

 private:
  struct Job {
    std::optional<Snapshot> session;
    std::optional<Making> making;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the saved picture's rectangle
    std::optional<Marker> marker;
  };
  using Clock = std::chrono::steady_clock;

  void writer_loop();
  void run(Job& job);
  bool write_session(const Job& job, std::string& error);
  bool write_marker(Marker marker, std::string& error);
  void hand(Job job);
  void hand_session(Snapshot s);
  void write_due_inline();

  std::string dir_;
  bool threaded_;
  std::chrono::milliseconds interval_;
  bool active_ = false;
  int lock_fd_ = -1;
  bool observed_ = false;
  bool handed_session_ = false;  // this run has handed a session of its own
  bool recheck_ = false;         // the last hand was outside the main loop
  bool at_safe_point_ = true;    // without a writer thread: writes at the safe point
  std::array<int, 4> area_{};    // the saved picture's rectangle: x1, y1, x2, y2
  uint64_t changes_seen_ = 0;
  std::vector<std::string> notices_;
  std::function<void()> written_;
  std::function<std::optional<Making>(uint64_t)> making_;

  // Shared with the writer.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> pending_;
  bool stopping_ = false;
  Clock::time_point last_write_{};
  Marker marker_ = Marker::none;  // what the marker on disk says
  std::string error_;             // the last write's failure, until it is shown
  bool error_shown_ = false;
  std::thread writer_;
};

}  // namespace platform
