// The host's messages to the user.
#include "platform/host/host_message.h"

#include <cstdio>

#include "platform/machine/machine.h"

namespace platform {

void say(Machine& m, const std::string& text) {
  if (m.backend != nullptr) m.backend->show_message(m, text);
}

void say_failure(Machine& m, const std::string& text) {
  std::fprintf(stderr, "quorlith: %s\n", text.c_str());
  say(m, text);
}

}  // namespace platform
