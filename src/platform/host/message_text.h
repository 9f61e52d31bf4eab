// Text the user gave (script words, file names) made safe to repeat in a message on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The longest part of a word that a message repeats.
inline constexpr std::size_t k_quoted_length = 60;

// Printable ASCII as it is; every other byte (control bytes, NUL, bytes beyond ASCII), the
// backslash and the double quote as a \xNN escape: nothing reaches the terminal that it acts on.
std::string escaped(std::string_view text);
// A word in double quotes for a message: escaped, and cut after k_quoted_length bytes with
// "..." and its full length, so a huge word gives a short message.
std::string quoted(std::string_view word);

}  // namespace platform
