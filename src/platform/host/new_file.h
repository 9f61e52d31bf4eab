// New files (saves and captures): written whole under a temporary name in their directory, then
// put in place under a name that never replaces a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// "quorlith-YYYY-MM-DD-HHMMSS", the host's local time now.
std::string timestamp_stem();

// A temporary file in dir for a file being made ("." + stem + extension + ".N.part"), created
// empty and never one that existed; nothing with the reason when dir cannot take it.
std::optional<std::string> new_temporary_file(const std::string& dir, const std::string& stem,
                                              const std::string& extension, std::string& error);

// Puts the finished temporary file in place as dir/stem + extension, or stem-2, stem-3 ... when
// the name is taken, never replacing a file. Answers the path, or nothing with the reason (and the
// temporary file removed).
std::optional<std::string> place_new_file(const std::string& temp, const std::string& dir, const std::string& stem,
                                          const std::string& extension, std::string& error);

// Creates the directory when it is missing; false with the reason.
bool ensure_directory(const std::string& dir, std::string& error);

// The three above in one: bytes written whole into dir as stem + extension (or stem-2 ...).
std::optional<std::string> write_new_file(const std::string& dir, const std::string& stem, const std::string& extension,
                                          const std::vector<uint8_t>& bytes, std::string& error);

// Prints the new file's full path on a line of its own, for whoever runs the program from a
// terminal or a script.
void report_new_file(const std::string& path);

}  // namespace platform
