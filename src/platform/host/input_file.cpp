// Input files: regular files only, their size checked first.
#include "platform/host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string too_large_reason(uint64_t limit, uint64_t size) {
  return "larger than " + std::to_string(limit >> 20) + " MB (" + std::to_string(size) + " bytes)";
}

int open_input_file(const std::string& path, uint64_t limit, std::string& reason) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    reason = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    reason = too_large_reason(limit, static_cast<uint64_t>(st.st_size));
  } else {
    // Reads of a regular file never wait; the flag goes so that they behave as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  return -1;
}

bool read_input_file(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& reason) {
  const int fd = open_input_file(path, limit, reason);
  if (fd < 0) return false;
  struct stat st {};
  bytes.clear();
  if (::fstat(fd, &st) == 0) bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      break;
    }
    if (n == 0) {
      ::close(fd);
      return true;
    }
    if (bytes.size() + static_cast<size_t>(n) > limit) {
      reason = too_large_reason(limit, bytes.size() + static_cast<size_t>(n));
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  bytes.clear();
  return false;
}

}  // namespace platform
