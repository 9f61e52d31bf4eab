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

std::string quoted(std::string_view word) {
  if (word.size() <= k_quoted_length) return "\"" + escaped(word) + "\"";
  return "\"" + escaped(word.substr(0, k_quoted_length)) + "...\" (" + std::to_string(word.size()) + " bytes)";
}

}  // namespace platform
