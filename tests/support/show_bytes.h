#pragma once

// Byte strings as a failure message shows them: each in brackets, printable bytes as they are,
// the others in hex.

#include <cstdio>
#include <string>
#include <vector>

inline std::string ShowBytes(const std::vector<std::string>& texts) {
  std::string shown;
  for (const std::string& text : texts) {
    shown += '[';
    for (unsigned char c : text) {
      if (c >= 0x21 && c < 0x7F) {
        shown += static_cast<char>(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += hex;
      }
    }
    shown += ']';
  }
  return shown;
}
