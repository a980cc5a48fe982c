/*
 * Checks a typed name part by part and turns a name into the bytes the host takes. CheckFileName
 * raises at the first broken rule and returns quietly otherwise; HostPath checks nothing itself.
 * Both split at the same separators through IsSeparator.
 */
#include "songfile/file_name_rules.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "text/basic_error.h"
#include "text/cp437.h"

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
  // Without the cast, bytes from 128 on would be negative where char is signed, and letters such
  // as \x84 would be refused as control characters.
  return static_cast<unsigned char>(c) < 32 || kRefusedCharacters.find(c) != std::string_view::npos;
}

bool IsGoodPart(std::string_view part) {
  // These two must pass before the dot rules, which refuse a part that starts with a dot.
  if (part == "." || part == "..") return true;
  if (part.size() > NAME_MAX) return false;
  const std::size_t dot = part.find('.');
  // An empty part passes here, so a leading, doubled or trailing separator is accepted.
  if (dot == std::string_view::npos) return part.size() <= kMaxCharsBeforeDot;
  // "song.mus" passes with its dot at 4; ".mus", "a.b.c" and "longsongs.mus", with its dot at 9,
  // do not.
  return dot != 0 && dot <= kMaxCharsBeforeDot && part.find('.', dot + 1) == std::string_view::npos;
}

// The character code page 437 shows for the byte, as the host writes it.
void AppendInHostCharacterSet(std::string& path, uint8_t byte) {
  char encoded[MB_LEN_MAX];
  // A fresh state for each character keeps a failed conversion from affecting the next one.
  std::mbstate_t state{};
  const std::size_t length =
      std::wcrtomb(encoded, static_cast<wchar_t>(Cp437ToUnicode(byte)), &state);
  if (length == static_cast<std::size_t>(-1)) {
    path.push_back(static_cast<char>(byte));
  } else {
    path.append(encoded, length);
  }
}

}  // namespace

void CheckFileName(std::string_view full_name) {
  // PATH_MAX counts the terminating zero.
  if (full_name.size() >= PATH_MAX) RaiseError(kBadFileName);
  const bool drive = HasDriveLetter(full_name);
  // The drive's own colon is cut off first, since any colon in the rest is refused.
  const std::string_view path = drive ? full_name.substr(2) : full_name;
  for (char c : path) {
    if (IsRefusedCharacter(c) || c == ':') RaiseError(kBadFileName);
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (!IsGoodPart(path.substr(start, end - start))) RaiseError(kBadFileName);
    // Tested only after the part is checked, so the last part is checked too.
    if (end == path.size()) break;
    start = end + 1;
  }
  // Raised last, so a broken rule wins over the drive: "c:a*b" gives 64, "c:song" gives 68.
  if (drive) RaiseError(kDeviceUnavailable);
}

std::string HostPath(std::string_view full_name) {
  // From 127 on, the house sign, then letters and signs, the code page differs from ASCII.
  constexpr uint8_t kFirstOwnCharacter = 127;
  std::string path;
  // Only a first guess at the size, as one byte can become several in the host's set.
  path.reserve(full_name.size());
  for (const char c : full_name) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= kFirstOwnCharacter) {
      AppendInHostCharacterSet(path, byte);
    } else {
      path.push_back(IsSeparator(c) ? '/' : c);
    }
  }
  return path;
}
