/*
 * Turns a code page 437 title into the xterm sequence that sets the window's title: the opening,
 * the title's bytes converted one at a time, then the BEL that ends it.
 */
#include "terminal/window_title.h"

#include <climits>
#include <cstdint>
#include <cwchar>

#include "terminal/terminfo.h"
#include "text/cp437.h"

namespace {

void AppendInLocale(std::string& text, uint8_t byte) {
  char encoded[MB_LEN_MAX];
  std::mbstate_t state{};
  const auto wide = static_cast<wchar_t>(Cp437ToUnicode(byte));
  const std::size_t length = std::wcrtomb(encoded, wide, &state);
  if (length == static_cast<std::size_t>(-1) || length == 0) {
    text += Cp437ToAscii(byte);
  } else {
    text.append(encoded, length);
  }
}

}  // namespace

bool HasWindowTitle() {
  return TerminfoFlag("XT");
}

std::string TitleSequence(std::string_view cp437_title, bool utf8) {
  std::string sequence = "\x1b]2;";
  for (const char character : cp437_title) {
    const auto byte = static_cast<uint8_t>(character);
    // A control character would end or break the sequence.
    if (byte < 32 || byte == 127) continue;
    if (utf8) {
      AppendUtf8(sequence, Cp437ToUnicode(byte));
    } else {
      AppendInLocale(sequence, byte);
    }
  }
  sequence += '\x07';
  return sequence;
}
