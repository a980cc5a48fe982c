#pragma once

// Code page 437, the character set of the screen and of the program's texts, against Unicode:
// what the terminal is sent for a byte, and which byte a typed character stands for.

#include <cstdint>
#include <optional>
#include <string>

// The character shown for a byte. 0-31 and 127 are their PC symbols (1 a smiling face, 127 a
// house); byte 0 shows as a blank, as it did on the PC.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose character this is; nothing when code page 437 has none. U+0020 is byte 32.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// A printable ASCII stand-in for a byte, for terminals that cannot show anything else.
char Cp437ToAscii(uint8_t byte);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& text, char32_t c);
