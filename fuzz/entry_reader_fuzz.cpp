// Whatever line is typed at a line input, the readers give a value or ask again; a number read
// from a line is the same with blanks put anywhere into it, and a plain text comes back trimmed.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/entry_reader.h"
#include "text/text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameNumber(const NumberEntry& a, const NumberEntry& b) {
  if (a.result != b.result) return false;
  return a.result != NumberEntry::Result::Ok || a.value == b.value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 255) return 0;  // the line input takes no more
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  const NumberEntry number = ReadNumberEntry(line);
  if (number.result == NumberEntry::Result::Ok) Check(std::isfinite(number.value));
  // Blanks inside a number do not count: spread some through the line.
  std::string spread;
  for (std::size_t i = 0; i < line.size(); ++i) {
    spread += line[i];
    if (data[i] % 3 == 0) spread += ' ';
  }
  Check(SameNumber(number, ReadNumberEntry(spread)));

  const auto text = ReadTextEntry(line);
  if (line.find('"') == std::string_view::npos && line.find(',') == std::string_view::npos) {
    Check(text.has_value() && *text == TrimRight(TrimLeft(line)));
  }
  if (text) Check(text->size() <= line.size());
  return 0;
}
