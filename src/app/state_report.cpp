// The program's globals by their own names, for the state file: the globals table read out, a
// name "a.b" making member b of the record a.
#include "app/state_report.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/globals_table.h"

namespace app {

namespace {

using platform::StateValue;

StateValue value_of_global(const Global& g) {
  if (g.text) {
    std::string text;
    for (size_t i = 0; i < g.count && value_of(g, i) != 0; ++i) text += static_cast<char>(value_of(g, i));
    return StateValue::of_text(std::move(text));
  }
  if (g.count == 1) return StateValue::of_number(value_of(g, 0));
  std::vector<StateValue> items;
  for (size_t i = 0; i < g.count; ++i) items.push_back(StateValue::of_number(value_of(g, i)));
  return StateValue::of_list(std::move(items));
}

}  // namespace

platform::StateReport state_report() {
  platform::StateReport report;
  for (const Global& g : globals_table()) {
    if (g.carried == Carried::session) continue;
    const std::string name = g.name;
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
      report.push_back({name, value_of_global(g)});
      continue;
    }
    const std::string record = name.substr(0, dot);
    if (report.empty() || report.back().name != record) {
      report.push_back({record, StateValue::of_record({})});
    }
    report.back().value.record.push_back({name.substr(dot + 1), value_of_global(g)});
  }
  return report;
}

void register_state_report() { platform::set_state_reporter(state_report); }

}  // namespace app
