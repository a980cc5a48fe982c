// The line input's values: the edited line is read, and asked again until it reads.
#include <optional>
#include <utility>

#include "console/console.h"
#include "console/entry_reader.h"

std::string Console::InputText(std::string_view prompt) {
  for (;;) {
    const std::string line = EditLine(prompt);
    if (std::optional<std::string> value = ReadTextEntry(line)) return *std::move(value);
    RedoFromStart(false);
  }
}

float Console::InputNumber(std::string_view prompt) {
  for (;;) {
    const std::string line = EditLine(prompt);
    const NumberEntry entry = ReadNumberEntry(line);
    if (entry.result == NumberEntry::Result::Ok) return entry.value;
    RedoFromStart(entry.result == NumberEntry::Result::Overflow);
  }
}

void Console::RedoFromStart(bool overflow) {
  NextRow();  // the entry's line end is made already: this leaves an empty row
  if (overflow) PrintLine("Overflow");
  PrintLine("Redo from start");
}
