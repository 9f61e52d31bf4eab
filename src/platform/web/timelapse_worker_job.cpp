// The page's Ctrl+F8: the time-lapse made by a Web Worker of the page's (the program's second
// WebAssembly build, src/web_timelapse_main.cpp) while the program goes on, as the window has a
// second process make it. The making goes into a hidden folder of the capture directory, the
// worker's GIF comes back into it, and the captures put it in place from there (a download).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/capture/timelapse_job.h"
#include "platform/web/page.h"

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
                         const std::vector<std::string>&, std::string& error) {
  std::string folder = (fs::path(capture_dir) / ".quorlith-timelapse-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  folder_ = folder;
  const std::string from = folder_ + "/" + name;
  std::ofstream out(from, std::ios::binary);
  out << making;
  if (!out.flush()) {
    error = std::strerror(errno != 0 ? errno : EIO);
    clean_up();
    return false;
  }
  out.close();
  child_ = qw_timelapse_start(from.c_str(), gif_path().c_str());
  return true;
}

bool TimelapseJob::ended(bool wait) {
  if (child_ <= 0) return true;
  char reason[512] = {};
  int state = qw_timelapse_state(child_, reason, sizeof reason);
  // The program's end waits for it, as the window's does, the page going on meanwhile.
  while (wait && state == 0) {
    qw_sleep(100, 0);
    state = qw_timelapse_state(child_, reason, sizeof reason);
  }
  if (state == 0) return false;
  qw_timelapse_forget(child_);
  child_ = -1;
  succeeded_ = state == 1;
  if (!succeeded_) error_ = reason;
  return true;
}

}  // namespace platform
