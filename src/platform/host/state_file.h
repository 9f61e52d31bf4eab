// The state file of a scripted run: the program's globals and the emulated PC's settings as JSON.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/output_file.h"
#include "platform/machine/pc.h"

namespace platform {

struct Machine;

// One JSON object: the program's own keys (its state reporter) first, then the platform's:
// current_color, linestyle, fillmask, palette, text_vector, font, cursor_shown, video_mode.
std::string state_json(const Machine& m);
// Writes state_json to path, whole or not at all (see OutputFile).
WriteResult write_state_file(const std::string& path, const Machine& m, Replacing replacing = Replacing::allowed);

// A JSON string literal of text (quotes and escapes included).
std::string json_string(std::string_view text);
// A value as JSON text: lists and records on one line, items separated by ", ".
std::string json_value(const StateValue& value);

}  // namespace platform
