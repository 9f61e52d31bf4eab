// Output files written whole or not at all: the bytes go to a temporary file beside the target,
// which is renamed over the target only once it is complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// What became of one output file: written, or the reason it was not, in the system's words.
struct WriteResult {
  bool ok = true;
  std::string reason;
  explicit operator bool() const { return ok; }
};

// Whether an output may take the place of a file already at its path. The command line's
// outputs are the user's own choice and may; a script's outputs never do, so that a shared script
// cannot replace what its reader keeps (nor write through a symbolic link).
enum class Replacing { allowed, never };

// The reason a script's output gives when its name is taken.
inline constexpr const char* k_name_taken = "a file of that name exists (a script never replaces one)";

// One output file being written. The constructor opens a temporary file in the target's
// directory; commit() flushes it to disk and renames it over the target. Any failure (and
// destruction before commit) removes the temporary file only: the target is never opened,
// truncated or removed, so a device, a pipe or an older file at the path stays as it was. With
// Replacing::never the path is claimed as a new file (never following a symbolic link) before the
// complete file is renamed onto the claim, and anything already there is refused.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path, Replacing replacing = Replacing::allowed);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return result_.ok; }
  const WriteResult& result() const { return result_; }

  // Appends bytes; false (and the file given up) when the system refuses them.
  bool write(const void* data, std::size_t size);
  bool write(std::string_view text) { return write(text.data(), text.size()); }
  // Overwrites bytes already written at `offset` (a header's sizes, once they are known).
  bool write_at(long offset, const void* data, std::size_t size);
  // Gives the file up with this reason; the temporary file goes.
  void fail(std::string reason);
  // Completes the file and puts it in place; answers what became of it.
  WriteResult commit();

 private:
  void fail_with_errno();
  std::string target_, temp_;
  std::FILE* file_ = nullptr;
  Replacing replacing_ = Replacing::allowed;
  WriteResult result_;
};

// "quorlith: cannot write the WHAT PATH: REASON" on standard error.
void report_write_failure(std::string_view what, const std::string& path, const WriteResult& result);

}  // namespace platform
