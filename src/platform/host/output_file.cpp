// Output files through a temporary file and a rename, so that a reader only ever sees a whole
// file, and a failure (a missing directory, a full disk, a file size limit) leaves no cut one.
#include "platform/host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host/message_text.h"

namespace platform {

namespace {

// The temporary file's name: hidden, beside the target, with the target's name in it so that one
// left by a killed run says what it was. Long names are shortened to stay within NAME_MAX.
std::string temporary_template(const std::filesystem::path& target) {
  std::string name = target.filename().string().substr(0, 100);
  return (target.parent_path() / ("." + name + ".XXXXXX")).string();
}

// A new file gets the usual 0666 less the umask; an existing one keeps its permissions.
mode_t mode_for(const struct stat* existing) {
  if (existing != nullptr) return existing->st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, Replacing replacing) : target_(path), replacing_(replacing) {
  if (path.empty()) {
    fail(std::strerror(ENOENT));
    return;
  }
  struct stat st {};
  // A new file only: whatever stands at the path, a link included, is refused as it is.
  const bool exists = replacing == Replacing::never ? ::lstat(path.c_str(), &st) == 0 : ::stat(path.c_str(), &st) == 0;
  if (exists && replacing == Replacing::never) {
    fail(k_name_taken);
    return;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    fail(std::strerror(EISDIR));
    return;
  }
  // A device or a pipe is not a file to be replaced; writing into one is not what a picture or a
  // state file is for either.
  if (exists && !S_ISREG(st.st_mode)) {
    fail("not a regular file");
    return;
  }
  // Through a symbolic link the file it names is replaced, and the link stays.
  std::error_code ec;
  std::filesystem::path real = path;
  if (exists && std::filesystem::is_symlink(real, ec)) real = std::filesystem::canonical(real, ec);
  if (ec) {
    fail(ec.message());
    return;
  }
  target_ = real.string();
  std::string name = temporary_template(real);
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    fail_with_errno();
    return;
  }
  temp_ = name;
  if (::fchmod(fd, mode_for(exists ? &st : nullptr)) != 0 || (file_ = ::fdopen(fd, "wb")) == nullptr) {
    fail_with_errno();
    if (file_ == nullptr) ::close(fd);
  }
}

OutputFile::~OutputFile() {
  if (file_ != nullptr || !temp_.empty()) fail("not completed");
}

bool OutputFile::write(const void* data, std::size_t size) {
  if (!ok()) return false;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) fail_with_errno();
  return ok();
}

bool OutputFile::write_at(long offset, const void* data, std::size_t size) {
  if (!ok()) return false;
  if (std::fflush(file_) != 0 || std::fseek(file_, offset, SEEK_SET) != 0) {
    fail_with_errno();
    return false;
  }
  if (!write(data, size)) return false;
  if (std::fseek(file_, 0, SEEK_END) != 0) fail_with_errno();
  return ok();
}

void OutputFile::fail(std::string reason) {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  if (result_.ok) result_ = WriteResult{false, std::move(reason)};
}

void OutputFile::fail_with_errno() { fail(std::strerror(errno != 0 ? errno : EIO)); }

WriteResult OutputFile::commit() {
  if (!ok()) return result_;
  // Every byte is on the disk before the name points at it.
  if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) {
    fail_with_errno();
    return result_;
  }
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    fail_with_errno();
    return result_;
  }
  // The name is claimed as a new file first (O_EXCL never follows a link), so the rename can only
  // take the place of that empty claim.
  if (replacing_ == Replacing::never) {
    const int claim = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0) {
      if (errno == EEXIST) fail(k_name_taken);
      else fail_with_errno();
      return result_;
    }
    ::close(claim);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (replacing_ == Replacing::never) ::unlink(target_.c_str());  // the empty claim
    errno = error;
    fail_with_errno();
    return result_;
  }
  temp_.clear();
  return result_;
}

void report_write_failure(std::string_view what, const std::string& path, const WriteResult& result) {
  std::fprintf(stderr, "quorlith: cannot write the %.*s %s: %s\n", static_cast<int>(what.size()), what.data(),
               escaped(path).c_str(), result.reason.c_str());
}

}  // namespace platform
