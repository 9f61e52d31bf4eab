// New files: claimed names, so that no save or capture ever replaces a file.
#include "platform/host/new_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/host/message_text.h"
#include "platform/machine/machine.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
// Enough for any number of files in one second; beyond it the directory is full of them.
constexpr int k_most_names = 10000;

// Creates path only if it does not exist ("x"); false with errno's reason when it could not.
bool claim(const fs::path& path, bool& taken, std::string& error) {
  std::FILE* f = std::fopen(path.string().c_str(), "wbx");
  if (f == nullptr) {
    taken = errno == EEXIST;
    error = std::strerror(errno);
    return false;
  }
  std::fclose(f);
  return true;
}
}  // namespace

std::string timestamp_stem() {
  const std::time_t now = std::time(nullptr);
  char stamp[32] = "unknown-time";
  if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", local);
  return std::string("quorlith-") + stamp;
}

bool ensure_directory(const std::string& dir, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  // What stands in the way is named as it is: creating over it would only say "File exists".
  if (fs::exists(fs::symlink_status(dir, ec))) {
    if (fs::is_symlink(fs::symlink_status(dir, ec)) && !fs::exists(fs::status(dir, ec))) {
      error = "a broken symbolic link to " + escaped(fs::read_symlink(dir, ec).string());
    } else {
      error = std::strerror(ENOTDIR);
    }
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  return true;
}

std::optional<std::string> new_temporary_file(const std::string& dir, const std::string& stem,
                                              const std::string& extension, std::string& error) {
  for (int n = 1; n < k_most_names; ++n) {
    const fs::path temp = fs::path(dir) / ("." + stem + extension + "." + std::to_string(n) + ".part");
    bool taken = false;
    if (claim(temp, taken, error)) return temp.string();
    if (!taken) return std::nullopt;
  }
  error = "every temporary name is taken";
  return std::nullopt;
}

std::optional<std::string> place_new_file(const std::string& temp, const std::string& dir, const std::string& stem,
                                          const std::string& extension, std::string& error) {
  std::error_code ec;
  for (int n = 1; n < k_most_names; ++n) {
    const fs::path target = fs::path(dir) / (n == 1 ? stem + extension : stem + "-" + std::to_string(n) + extension);
    // The name is claimed first, so no other file is replaced; the finished file then takes the
    // place of the empty claim in one rename.
    bool taken = false;
    if (!claim(target, taken, error)) {
      if (taken) continue;
      fs::remove(temp, ec);
      return std::nullopt;
    }
    fs::rename(temp, target, ec);
    if (ec) {
      error = ec.message();
      fs::remove(target, ec);
      fs::remove(temp, ec);
      return std::nullopt;
    }
    return target.string();
  }
  error = "every name is taken";
  fs::remove(temp, ec);
  return std::nullopt;
}

std::optional<std::string> write_new_file(const std::string& dir, const std::string& stem, const std::string& extension,
                                          const std::vector<uint8_t>& bytes, std::string& error) {
  if (!ensure_directory(dir, error)) return std::nullopt;
  std::optional<std::string> temp = new_temporary_file(dir, stem, extension, error);
  if (!temp) return std::nullopt;
  std::FILE* f = std::fopen(temp->c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (!ok) error = std::strerror(errno);
  if (f != nullptr && std::fclose(f) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) {
    std::error_code ec;
    fs::remove(*temp, ec);
    return std::nullopt;
  }
  return place_new_file(*temp, dir, stem, extension, error);
}

void report_new_file(const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  end_stdout_line();
  std::printf("%s\n", (ec ? fs::path(path) : full).string().c_str());
  std::fflush(stdout);
}

}  // namespace platform
