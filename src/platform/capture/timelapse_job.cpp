// What a time-lapse job does wherever it runs: a hidden folder of the capture directory holding
// the making to replay, removed with whatever is left in it. Starting the replay and waiting for
// it are the platform's: a child process (timelapse_child.cpp) or the page's Web Worker
// (platform/web/timelapse_worker_job.cpp).
#include "platform/capture/timelapse_job.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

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
  const std::string record = folder_ + "/" + name;
  {
    std::ofstream out(record, std::ios::binary);
    out << making;
    if (!out.flush()) {
      error = std::strerror(errno != 0 ? errno : EIO);
      clean_up();
      return false;
    }
  }
  if (!launch(record, replay_args, error)) {
    clean_up();
    return false;
  }
  return true;
}

}  // namespace platform
