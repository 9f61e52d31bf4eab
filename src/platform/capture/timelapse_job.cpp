// The child that makes a time-lapse: `quorlith --timelapse record.txt timelapse.gif` in a hidden
// folder of the capture directory, its messages kept in that folder for the report. (The page's
// job, a Web Worker, is platform/web/timelapse_worker_job.cpp.)
#include "platform/capture/timelapse_job.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

TimelapseJob::~TimelapseJob() {
  if (child_ > 0) ended(true);
  clean_up();
}

void TimelapseJob::clean_up() {
  if (folder_.empty()) return;
  std::error_code ec;
  fs::remove_all(folder_, ec);
  folder_.clear();
}

bool TimelapseJob::start(const std::string& capture_dir, const std::string& making, const std::string& name,
                         const std::vector<std::string>& replay_args, std::string& error) {
  std::string folder = (fs::path(capture_dir) / ".quorlith-timelapse-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  folder_ = folder;
  const std::string record = folder_ + "/" + name, messages = folder_ + "/messages.txt";
  {
    std::ofstream out(record, std::ios::binary);
    out << making;
    if (!out.flush()) {
      error = std::strerror(errno != 0 ? errno : EIO);
      clean_up();
      return false;
    }
  }
  std::vector<std::string> args = {"quorlith", "--timelapse", record, gif_path()};
  args.insert(args.end(), replay_args.begin(), replay_args.end());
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
  if (failed != 0) {
    child_ = -1;
    error = std::strerror(failed);
    clean_up();
    return false;
  }
  return true;
}

bool TimelapseJob::ended(bool wait) {
  if (child_ <= 0) return true;
  int status = 0;
  pid_t done = 0;
  do {
    done = ::waitpid(child_, &status, wait ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return false;
  child_ = -1;
  succeeded_ = done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!succeeded_) {
    // The child's own message, "quorlith: " and its newline left out.
    std::ifstream in(folder_ + "/messages.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (const size_t line = text.rfind('\n'); line != std::string::npos) text.erase(0, line + 1);
    if (text.rfind("quorlith: ", 0) == 0) text.erase(0, 10);
    error_ = !text.empty() ? text : "the replay ended with status " + std::to_string(WEXITSTATUS(status));
  }
  return true;
}

}  // namespace platform
