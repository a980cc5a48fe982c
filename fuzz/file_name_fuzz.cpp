// A song file name is either refused with 64 (or 68 for a drive) or keeps the rules: no control
// characters or reserved marks, and parts of at most eight characters and one extension.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "songfile/file_name_rules.h"
#include "text/basic_error.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckPart(std::string_view part) {
  if (part == "." || part == "..") return;
  const auto dot = part.find('.');
  Check(dot != 0);
  Check(part.find('.', dot == std::string_view::npos ? part.size() : dot + 1) ==
        std::string_view::npos);
  Check(std::min(dot, part.size()) <= 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  try {
    CheckFileName(name);
  } catch (const BasicError& error) {
    Check(error.number == 64 || error.number == 68);
    return 0;
  }
  for (const unsigned char c : name) {
    Check(c >= 32);
    Check(std::string_view("\"+,;<=>[]|*?:").find(static_cast<char>(c)) == std::string_view::npos);
  }
  const std::string host = HostPath(name);
  Check(host.find('\\') == std::string::npos);
  std::size_t start = 0;
  while (start <= host.size()) {
    const std::size_t end = std::min(host.find('/', start), host.size());
    CheckPart(std::string_view(host).substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
