// Ctrl+F8: the time-lapse of the session so far, made by a second run of the program
// (`--timelapse`) while this one goes on. The program's globals are the running session's, so a
// replay cannot share the process; a child of its own replays the input record and writes the
// GIF into a private folder in the capture directory, from where it is put in place.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

class TimelapseJob {
 public:
  // Starts the replay of `making` (a saved file's bytes, or an input record's text), kept as
  // `name` in the private folder, with the program's own binary and `replay_args` (the settings
  // a record asks for); false with the reason.
  bool start(const std::string& capture_dir, const std::string& making, const std::string& name,
             const std::vector<std::string>& replay_args, std::string& error);
  // Whether the child has ended (waiting for it when `wait`); then `succeeded` and `error` say how.
  bool ended(bool wait);
  bool succeeded() const { return succeeded_; }
  const std::string& error() const { return error_; }
  // The finished GIF, in the private folder.
  std::string gif_path() const { return folder_ + "/timelapse.gif"; }
  // Removes the private folder with whatever is left in it.
  void clean_up();

  TimelapseJob() = default;
  ~TimelapseJob();
  TimelapseJob(const TimelapseJob&) = delete;
  TimelapseJob& operator=(const TimelapseJob&) = delete;

 private:
  // Starts the replay of the file written at `record` (a child process natively, a Web Worker in
  // the page); false with the reason.
  bool launch(const std::string& record, const std::vector<std::string>& replay_args, std::string& error);

  std::string folder_;
  pid_t child_ = -1;
  bool succeeded_ = false;
  std::string error_;
};

}  // namespace platform
