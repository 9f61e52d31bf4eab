// The one way the host's services tell the user something: the backend shows it (the overlay and
// the window's title), and a failure goes to standard error as well.
#pragma once

#include <string>

namespace platform {

struct Machine;

void say(Machine& m, const std::string& text);
// A failure: said, and printed on stderr as "quorlith: TEXT".
void say_failure(Machine& m, const std::string& text);

}  // namespace platform
