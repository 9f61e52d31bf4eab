// The page's Ctrl+F8: the time-lapse made by a Web Worker of the page's (the program's second
// WebAssembly build, src/web_timelapse_main.cpp) while the program goes on, as the window has a
// second process make it. The worker's GIF comes back into the job's hidden folder, and the
// captures put it in place from there (a download).
#include "platform/capture/timelapse_job.h"
#include "platform/web/page.h"

namespace platform {

bool TimelapseJob::launch(const std::string& record, const std::vector<std::string>&, std::string&) {
  child_ = qw_timelapse_start(record.c_str(), gif_path().c_str());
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
