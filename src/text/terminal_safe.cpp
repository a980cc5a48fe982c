#include "text/terminal_safe.h"

#include <cstdint>

namespace {

// The length of the whole UTF-8 character of a printable code point at `at`, or 0 for anything
// else: a stray or overlong byte, a surrogate, or a C1 control, which 8-bit terminals obey.
std::size_t PrintableCharacterLength(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  // The lead byte gives the length and the smallest code point that length may carry.
  std::size_t length = 0;
  uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  uint32_t code = lead & (0x7Fu >> length);
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(bytes[at + i]);
    if ((next & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool printable =
      code >= least && code > 0x9F && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
  return printable ? length : 0;
}

}  // namespace

std::string SafeForTerminal(std::string_view bytes) {
  std::string safe;
  safe.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      safe += static_cast<char>(byte);
      ++at;
    } else if (const std::size_t length = PrintableCharacterLength(bytes, at); length > 0) {
      safe.append(bytes.substr(at, length));
      at += length;
    } else {
      safe += '\\';
      safe += static_cast<char>('0' + (byte >> 6));
      safe += static_cast<char>('0' + ((byte >> 3) & 7));
      safe += static_cast<char>('0' + (byte & 7));
      ++at;
    }
  }
  return safe;
}
