// Input files (an opened drawing, a script): only regular files, opened without waiting on a pipe
// or a device, and their size checked before anything is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The most any input file may hold: far beyond a saved drawing or an hour's input record.
inline constexpr uint64_t k_max_input_bytes = uint64_t{100} << 20;

// Opens path for reading. A FIFO, a device or a directory is refused at once (never waited on),
// and so is a file larger than `limit`, by its size, before any of it is read. Answers the open
// descriptor, or -1 with the reason in the system's words.
int open_input_file(const std::string& path, uint64_t limit, std::string& reason);

// The whole file through open_input_file; false with the reason. A file that grows past `limit`
// while it is read is refused too.
bool read_input_file(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& reason);

// "larger than 100 MB (123456789 bytes)": the reason for a file over `limit`.
std::string too_large_reason(uint64_t limit, uint64_t size);

}  // namespace platform
