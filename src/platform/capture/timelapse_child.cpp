// The child that makes a time-lapse: `quorlith --timelapse record.txt timelapse.gif` in the job's
// hidden folder, its messages kept in that folder for the report.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/capture/timelapse_job.h"

// Spawns the replay and turns its exit into a result. launch sends the child's stderr to a file
// that ended reads back on failure, so the folder must outlive the child. Both share child_, above
// zero only from a successful spawn until ended has collected the exit.
extern char** environ;

namespace platform {

bool TimelapseJob::launch(const std::string& record, const std::vector<std::string>& replay_args,
                          std::string& error) {
  const std::string messages = folder_ + "/messages.txt";
  std::vector<std::string> args = {"quorlith", "--timelapse", record, gif_path()};
  args.insert(args.end(), replay_args.begin(), replay_args.end());
  // These pointers borrow the buffers in args, which must stay unchanged until the spawn; the list
  // ends in a null.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int failed = posix_spawn(&child_, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (failed != 0) {
    child_ = -1;
    error = std::strerror(failed);
    return false;
  }
  return true;
}

bool TimelapseJob::ended(bool wait) {
  // With no child left, a repeated call leaves the earlier result standing.
  if (child_ <= 0) return true;
  int status = 0;
  pid_t done = 0;
  do {
    done = ::waitpid(child_, &status, wait ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  // Zero comes only from WNOHANG: the child is still running.
  if (done == 0) return false;
  child_ = -1;
  succeeded_ = done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!succeeded_) {
    // The child's own message, "quorlith: " and its newline left out.
    std::ifstream in(folder_ + "/messages.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Only the last line counts: "a\nquorlith: b\n" loses its final newline, then "a\n", then the
    // ten-character prefix, leaving "b".
    if (const size_t line = text.rfind('\n'); line != std::string::npos) text.erase(0, line + 1);
    if (text.rfind("quorlith: ", 0) == 0) text.erase(0, 10);
    error_ = !text.empty() ? text : "the replay ended with status " + std::to_string(WEXITSTATUS(status));
  }
  return true;
}

}  // namespace platform
