#include "songfile/file_name_rules.h"

#include <climits>
#include <cstddef>

#include "text/basic_error.h"

namespace {

constexpr std::size_t kMaxCharsBeforeDot = 8;
constexpr std::string_view kRefusedCharacters = "\"+,;<=>[]|*?";

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDriveLetter(std::string_view name) {
  return name.size() >= 2 && IsLetter(name[0]) && name[1] == ':';
}

bool IsRefusedCharacter(char c) {
  return static_cast<unsigned char>(c) < 32 || kRefusedCharacters.find(c) != std::string_view::npos;
}

bool IsGoodPart(std::string_view part) {
  if (part == "." || part == "..") return true;
  if (part.size() > NAME_MAX) return false;
  const std::size_t dot = part.find('.');
  if (dot == std::string_view::npos) return part.size() <= kMaxCharsBeforeDot;
  return dot != 0 && dot <= kMaxCharsBeforeDot && part.find('.', dot + 1) == std::string_view::npos;
}

}  // namespace

void CheckFileName(std::string_view full_name) {
  // PATH_MAX counts the terminating zero.
  if (full_name.size() >= PATH_MAX) RaiseError(kBadFileName);
  const bool drive = HasDriveLetter(full_name);
  const std::string_view path = drive ? full_name.substr(2) : full_name;
  for (char c : path) {
    if (IsRefusedCharacter(c) || c == ':') RaiseError(kBadFileName);
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (!IsGoodPart(path.substr(start, end - start))) RaiseError(kBadFileName);
    if (end == path.size()) break;
    start = end + 1;
  }
  if (drive) RaiseError(kDeviceUnavailable);
}

std::string HostPath(std::string_view full_name) {
  std::string path(full_name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}
