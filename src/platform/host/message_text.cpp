// Quoting and escaping of user-given text in messages.
#include "platform/host/message_text.h"

#include <cstdio>

namespace platform {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\' && c != '"') {
      out += c;
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", u);
    out += buf;
  }
  return out;
}

// Appended piece by piece: a chain of operator+ on temporaries trips GCC 12's false -Wrestrict at -O3.
std::string quoted(std::string_view word) {
  std::string out = "\"";
  if (word.size() <= k_quoted_length) {
    out.append(escaped(word)).append("\"");
    return out;
  }
  out.append(escaped(word.substr(0, k_quoted_length))).append("...\" (");
  out.append(std::to_string(word.size())).append(" bytes)");
  return out;
}

}  // namespace platform
