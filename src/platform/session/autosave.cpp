// The autosave's folder, its marker, what a start resumes, and the writer.
#include "platform/session/autosave.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/host/message_text.h"
#include "platform/host/new_file.h"
#include "platform/machine/machine.h"
#include "platform/session/session_file.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// All of these live in the one autosave folder. The lock file's content is never used; only the
// lock held on its open descriptor counts.
constexpr const char* k_file = "autosave.png";
constexpr const char* k_previous = "autosave-previous.png";
constexpr const char* k_marker = "last-run";
constexpr const char* k_lock = "lock";

// These words are the marker file's format: write_marker() writes them and read_marker() compares
// against them, so a changed word makes markers already on disk read as none.
const char* marker_word(Marker m) {
  switch (m) {
    case Marker::fresh: return "fresh";
    case Marker::running: return "running";
    case Marker::closed: return "closed";
    case Marker::quit: return "quit";
    case Marker::none: break;
  }
  return "";
}

// Reads errno, so it has to be called before any other library call can overwrite it.
std::string system_reason() { return std::strerror(errno); }

// Writes bytes whole into `temp`, flushed to disk; false with the reason.
bool write_whole(const std::string& temp, const void* data, size_t size, std::string& error) {
  // The kernel applies the umask itself: a private file, as the user's own drawing is.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = system_reason();
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  bool ok = true;
  // write() may take only part of the data, so the loop moves on by what was accepted: of 100
  // bytes with 60 taken, the next round offers the last 40. An interrupted call is simply
  // repeated.
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? system_reason() : "nothing written";
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The bytes must be on disk before the caller renames the file. Otherwise a crash could leave
  // the new name in place with its content missing.
  if (ok && ::fsync(fd) != 0) {
    error = system_reason();
    ok = false;
  }
  // Closing can report a write error of its own. It counts only if nothing failed before, so the
  // first reason is the one kept.
  if (::close(fd) != 0 && ok) {
    error = system_reason();
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool rename_into_place(const std::string& from, const std::string& to, std::string& error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  // The reason is taken before the unlink, which may set errno itself.
  error = system_reason();
  ::unlink(from.c_str());
  return false;
}

// The renames themselves reach the disk with the folder's own flush.
void flush_folder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string local_time_text(std::time_t t) {
  std::tm local{};
  char text[32] = "an unknown time";
  if (::localtime_r(&t, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// Falls back to the present time when the file cannot be examined, so the message still has a time
// to show.
std::time_t modified_at(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
}

// A kept file that cannot be read goes aside as "autosave-unreadable-<time>.png" (or -2, -3 ...),
// never replacing a file; the name, or nothing with the reason.
std::optional<std::string> set_aside(const std::string& dir, const std::string& path, std::string& error) {
  // Cuts as many characters as "quorlith-" has from the front of the time stamp's stem. This
  // relies on that stem being at least that long: substr throws if it is shorter.
  const std::string stem = "autosave-unreadable-" + timestamp_stem().substr(std::string("quorlith-").size());
  for (int n = 1; n < 1000; ++n) {
    const fs::path target = fs::path(dir) / (n == 1 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png");
    std::error_code ec;
    // Looks at the link itself, not its target, so a dangling symbolic link counts as a taken name
    // too.
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    // link then unlink: never over a file that appeared meanwhile.
    if (::link(path.c_str(), target.c_str()) != 0) {
      // The name was taken between the check and the link, so the next number is tried.
      if (errno == EEXIST) continue;
      // Where there are no hard links (the page's file system), a rename to the free name.
      if (std::rename(path.c_str(), target.c_str()) == 0) return target.string();
      error = system_reason();
      return std::nullopt;
    }
    if (::unlink(path.c_str()) != 0) {
      error = system_reason();
      return std::nullopt;
    }
    return target.string();
  }
  error = "every name for it is taken";
  return std::nullopt;
}

}  // namespace

// XDG_STATE_HOME counts only as an absolute path; a relative or empty one falls through to HOME.
// With HOME=/home/u the result is /home/u/.local/state/quorlith. prepare() takes an empty result
// as no autosave.
std::string default_autosave_dir() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return (fs::path(state) / "quorlith").string();
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return (fs::path(home) / ".local" / "state" / "quorlith").string();
}

Marker read_marker(const std::string& dir) {
  std::ifstream in(fs::path(dir) / k_marker);
  std::string word;
  in >> word;
  // none is not in the list because its word is empty. A missing file, an empty one or an unknown
  // word all end as none, which a usual start treats like a run that was cut off: it resumes what
  // it finds.
  for (Marker m : {Marker::fresh, Marker::running, Marker::closed, Marker::quit}) {
    if (word == marker_word(m)) return m;
  }
  return Marker::none;
}

Autosave::Autosave(std::string dir, bool threaded, std::chrono::milliseconds interval)
    : dir_(std::move(dir)), threaded_(threaded), interval_(interval) {}

// After finish() the thread is already joined and only the lock is left to release. Without
// finish(), a writer thread still writes what is pending before it ends, but with no thread a
// pending job is dropped.
Autosave::~Autosave() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  // Closing the descriptor gives up the folder's lock. It comes after the join so that no other
  // run can claim the folder while this one is still writing.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::string Autosave::path() const { return (fs::path(dir_) / k_file).string(); }
std::string Autosave::previous_path() const { return (fs::path(dir_) / k_previous).string(); }

// Each early return before active_ is set leaves the autosave off for the whole run: observe()
// then only shows the last notice, and finish() hands nothing over.
std::optional<KeptSession> Autosave::prepare(StartChoice choice) {
  std::string error;
  if (dir_.empty()) {
    std::fprintf(stderr, "quorlith: no home directory: the drawing is not autosaved\n");
    return std::nullopt;
  }
  if (!ensure_directory(dir_, error)) {
    std::fprintf(stderr, "quorlith: cannot autosave into %s: %s\n", escaped(dir_).c_str(), error.c_str());
    notices_.push_back("Cannot autosave: " + error);
    return std::nullopt;
  }
  // One run at a time keeps its drawing here; a second one at the same time keeps none.
  lock_fd_ = ::open((fs::path(dir_) / k_lock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The lock belongs to the open descriptor, so the system drops it when the process dies and a
  // crash leaves no stale lock behind. That is why lock_fd_ stays open for the object's life.
  // LOCK_NB makes a second run give up at once instead of waiting.
  if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = lock_fd_ >= 0 && errno == EWOULDBLOCK;
    const std::string reason = taken ? "another Quorlith is keeping its drawing there" : system_reason();
    std::fprintf(stderr, "quorlith: this run's drawing is not autosaved into %s: %s\n", escaped(dir_).c_str(),
                 reason.c_str());
    notices_.push_back("This drawing is not autosaved: " + reason);
    return std::nullopt;
  }
  active_ = true;
  // Set before the writer thread starts, because run() and write_marker() use marker_ without
  // holding the mutex.
  marker_ = read_marker(dir_);
  if (threaded_) writer_ = std::thread([this] { writer_loop(); });

  if (choice == StartChoice::fresh) return std::nullopt;
  // A usual start resumes after running, closed or none. StartChoice::resume passes both checks,
  // whatever the marker says.
  if (choice == StartChoice::usual && (marker_ == Marker::quit || marker_ == Marker::fresh)) return std::nullopt;
  // Newest first: the previous file is tried only when the current one is absent or has been set
  // aside.
  for (const std::string& candidate : {path(), previous_path()}) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) continue;
    std::vector<uint8_t> bytes;
    OpenedFile file;
    if (read_file(candidate, bytes, error) && decode_session_png(bytes, file, error) && file.session) {
      // The members are initialised from left to right, so the session is copied out of the file
      // before the file itself is moved into the last member.
      KeptSession kept{*file.session, candidate,
                       "Resumed the drawing of " + local_time_text(modified_at(candidate)) + ": Ctrl+Z for a fresh start",
                       std::move(file)};
      return kept;
    }
    // A file can decode well and still carry no session, in which case no reason has been given
    // yet.
    if (error.empty()) error = "it holds no session";
    std::string aside_error;
    const std::optional<std::string> aside = set_aside(dir_, candidate, aside_error);
    if (!aside) {
      // What cannot be moved aside must not be written over either.
      std::fprintf(stderr, "quorlith: the autosave %s cannot be read (%s) nor set aside (%s): autosave is off\n",
                   escaped(candidate).c_str(), error.c_str(), aside_error.c_str());
      notices_.push_back("The autosave cannot be read: autosave is off");
      // The writer thread may already be running. With active_ false no job reaches it, and it
      // sleeps until finish() or the destructor stops it.
      active_ = false;
      return std::nullopt;
    }
    std::fprintf(stderr, "quorlith: the autosave %s cannot be read (%s): kept as %s\n", escaped(candidate).c_str(),
                 error.c_str(), escaped(*aside).c_str());
    notices_.push_back("The autosave could not be read: kept as " + fs::path(*aside).filename().string());
    // Cleared so that the next candidate does not report this one's reason.
    error.clear();
  }
  return std::nullopt;
}

// Runs on the program's thread. Except where it writes inline, it only copies and hands over, and
// it reports a writer's failure at a later look.
void Autosave::observe(Machine& m, uint64_t changes, const std::function<std::optional<Snapshot>()>& take) {
  if (!active_) {
    if (!observed_ && !notices_.empty() && m.backend != nullptr) m.backend->show_message(m, notices_.back());
    observed_ = true;
    return;
  }
  const auto& a = m.program_snapshot.drawing_area;
  // The saved rectangle lies one pixel inside the drawing area on each side: left 10 and right 100
  // give x from 11 to 99.
  area_ = {a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
  if (!observed_) {
    observed_ = true;
    // Nothing resumed: the kept session is not this run's.
    if (changes == 0) {
      // With changes at 0 there is nothing to hand over, only the marker. If the count is already
      // above 0 at the first look, it differs from changes_seen_ and the session is handed below.
      Job job;
      job.marker = Marker::fresh;
      hand(std::move(job));
      if (!notices_.empty() && m.backend != nullptr) m.backend->show_message(m, notices_.back());
    }
  }
  // A step kept outside the main loop (a line of text, a dialog's change) is handed as a save
  // keeps it then, and once more at the next pass, where the drawing is whole again.
  const bool in_main_loop = m.phase == Phase::main_loop;
  // Say the count goes from 4 to 5 inside a dialog: the session is handed and recheck_ set. The
  // next look in the main loop still sees 5, hands the session again and clears recheck_.
  if (changes != changes_seen_ || (recheck_ && in_main_loop)) {
    changes_seen_ = changes;
    recheck_ = !in_main_loop;
    if (std::optional<Snapshot> s = take()) hand_session(std::move(*s));
  }
  // Done before the error check, so a failure of this write is shown by this same call.
  if (!threaded_ && at_safe_point_) write_due_inline();
  std::string failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (error_.empty() || error_shown_) return;
    // The text is copied and marked as shown under the lock, then printed with the lock released,
    // so the writer is not held up by the message.
    error_shown_ = true;
    failure = error_;
  }
  std::fprintf(stderr, "quorlith: cannot autosave into %s: %s\n", escaped(dir_).c_str(), failure.c_str());
  if (m.backend != nullptr) m.backend->show_message(m, "Cannot autosave: " + failure);
}

void Autosave::hand_session(Snapshot s) {
  Job job;
  // Asks for the making before the snapshot is moved away, as it needs the snapshot's time.
  if (making_) job.making = making_(s.taken_ns);
  job.session = std::move(s);
  job.x1 = area_[0];
  job.y1 = area_[1];
  job.x2 = area_[2];
  job.y2 = area_[3];
  handed_session_ = true;
  hand(std::move(job));
}

void Autosave::finish(Ending ending, uint64_t changes, std::optional<Snapshot> last) {
  if (active_ && observed_) {
    if ((changes != changes_seen_ || recheck_) && last) hand_session(std::move(*last));
    // A quit is recorded as quit even if sessions were kept. For other endings handed_session_ is
    // read after the last session is handed above, so a change made just before the end still
    // gives closed.
    Job job;
    // A run that kept nothing of its own leaves the marker saying so, however it ends.
    job.marker = ending == Ending::quit ? Marker::quit : handed_session_ ? Marker::closed : Marker::fresh;
    hand(std::move(job));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Lifts the interval: the writer thread, or write_due_inline() below, now writes a pending
    // session at once.
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (!threaded_) write_due_inline();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!error_.empty() && !error_shown_) {
    std::fprintf(stderr, "quorlith: cannot autosave into %s: %s\n", escaped(dir_).c_str(), error_.c_str());
    error_shown_ = true;
  }
}

// A newer session replaces one not yet written; a marker waits behind the session handed before it.
void Autosave::hand(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // There is a single slot, so jobs merge: a session and a later marker become one job, and
    // run() writes the session first. Sessions handed within one interval cost one write, of the
    // newest.
    if (!pending_) pending_ = Job{};
    if (job.session) {
      // The run has a session of its own now: "fresh" no longer holds.
      if (pending_->marker == Marker::fresh) pending_->marker.reset();
      pending_->session = std::move(job.session);
      pending_->making = std::move(job.making);
      pending_->x1 = job.x1;
      pending_->y1 = job.y1;
      pending_->x2 = job.x2;
      pending_->y2 = job.y2;
    }
    if (job.marker) pending_->marker = job.marker;
  }
  wake_.notify_all();
}

void Autosave::write_due_inline() {
  std::optional<Job> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_) return;
    // Only a session waits for the interval; a marker on its own is written at once.
    if (pending_->session && !stopping_ && Clock::now() < last_write_ + interval_) return;
    job = std::move(pending_);
    // An optional that was moved from still holds a value, so without the reset the emptied job
    // would be run again.
    pending_.reset();
  }
  run(*job);
}

// Unlike write_due(), this ignores the interval.
void Autosave::flush() {
  if (threaded_) return;
  std::optional<Job> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_) return;
    job = std::move(pending_);
    pending_.reset();
  }
  run(*job);
}

void Autosave::write_due() {
  if (!threaded_) write_due_inline();
}

std::optional<std::chrono::milliseconds> Autosave::due_in() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pending_) return std::nullopt;
  if (!pending_->session) return std::chrono::milliseconds(0);
  // Rounded up so that a caller who waits this long does not come back too early: 0.4 ms left
  // gives 1 ms, not 0. A time already past gives 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(last_write_ + interval_ - Clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

// A waiting marker counts as unwritten too, and a failure keeps the answer false until a later job
// succeeds.
bool Autosave::holds(uint64_t changes) {
  if (!active_ || !observed_ || changes != changes_seen_ || recheck_) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return !pending_ && error_.empty();
}

void Autosave::writer_loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
    // The wait ends on a job or on stopping, so no job here means stopping. Pending work is
    // thereby written before the thread ends.
    if (!pending_) return;
    if (!stopping_ && pending_->session) {
      const Clock::time_point due = last_write_ + interval_;
      if (Clock::now() < due) {
        // Only stopping cuts this wait short. A newer session handed meanwhile replaces the
        // pending one, and the loop then takes whatever is newest.
        wake_.wait_until(lock, due, [this] { return stopping_; });
        continue;
      }
    }
    Job job = std::move(*pending_);
    pending_.reset();
    // run() locks the mutex itself and would deadlock if it were still held. Releasing it also
    // lets the program hand over new jobs during a slow write.
    lock.unlock();
    run(job);
    lock.lock();
  }
}

void Autosave::run(Job& job) {
  std::string error;
  bool ok = true;
  if (job.session) {
    ok = write_session(job, error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A failed attempt counts for the interval as well, so a folder that cannot be written is
      // not tried at every change.
      last_write_ = Clock::now();
    }
    // The kept session is this run's from now on.
    if (ok && !job.marker && marker_ != Marker::running) job.marker = Marker::running;
  }
  // The marker follows the session and is skipped if the session failed, so it does not announce a
  // session that was not written.
  if (ok && job.marker) ok = write_marker(*job.marker, error);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ok) {
      error_.clear();
      error_shown_ = false;
    } else if (error != error_) {
      error_ = error;
      error_shown_ = false;
    }
  }
  // Called once per job, after failed ones too, on the thread that wrote and with the mutex free.
  if (written_) written_();
}

bool Autosave::write_session(const Job& job, std::string& error) {
  std::vector<uint8_t> png;
  if (!encode_session_png(*job.session, job.x1, job.y1, job.x2, job.y2, png, error, true,
                          job.making ? &*job.making : nullptr)) {
    return false;
  }
  // The temporary file sits in the same folder because a rename cannot cross file systems.
  const std::string temp = path() + ".part";
  if (!write_whole(temp, png.data(), png.size(), error)) return false;
  // The one before stays: a crash between the two renames leaves it, and a crash during the
  // write leaves both.
  if (::access(path().c_str(), F_OK) == 0 && std::rename(path().c_str(), previous_path().c_str()) != 0) {
    error = system_reason();
    ::unlink(temp.c_str());
    return false;
  }
  // If this rename fails, the older session is still there under the previous name, where
  // prepare() looks second.
  if (!rename_into_place(temp, path(), error)) return false;
  flush_folder(dir_);
  return true;
}

bool Autosave::write_marker(Marker marker, std::string& error) {
  const std::string target = (fs::path(dir_) / k_marker).string();
  const std::string text = std::string(marker_word(marker)) + "\n";
  const std::string temp = target + ".part";
  if (!write_whole(temp, text.data(), text.size(), error) || !rename_into_place(temp, target, error)) return false;
  flush_folder(dir_);
  // Changed only once the marker is on disk. If writing running failed, marker_ still differs, and
  // run() tries it again with the next session.
  marker_ = marker;
  return true;
}

}  // namespace platform
