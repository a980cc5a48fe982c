/*
 * Turns a key and its modifiers into the two-character text of an extended PC key, a zero
 * character and a scan code. Cursor, editing and function keys look their code up in a table,
 * while Alt with a letter computes it from the letter's place in its keyboard row.
 */
#include "console/pc_keys.h"

#include <cstdint>
#include <string_view>

namespace {

struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

// In the order of ExtendedKey.
constexpr ScanCodes kScanCodes[] = {
    {72, 72, 141, 152},   {80, 80, 145, 160},   {75, 75, 115, 155}, {77, 77, 116, 157},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {73, 73, 132, 153}, {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},   {59, 84, 94, 104},  {60, 85, 95, 105},
    {61, 86, 96, 106},    {62, 87, 97, 107},    {63, 88, 98, 108},  {64, 89, 99, 109},
    {65, 90, 100, 110},   {66, 91, 101, 111},   {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

// The letters in the order of their scan codes, row by row of the keyboard.
constexpr std::string_view kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// Codes run on within a row, so a letter's code is its row's start plus its index.
constexpr uint8_t kLetterRowStarts[] = {16, 30, 44};

std::string Extended(uint8_t scan_code) {
  // The braces build the string from two characters, so the leading zero is kept and does not end
  // it.
  return std::string{'\0', static_cast<char>(scan_code)};
}

}  // namespace

std::string ExtendedKeyText(ExtendedKey key, int modifiers) {
  // The enum value is the index, so both lists must change together: F11 is 20 and finds the row
  // starting with 133.
  const ScanCodes& codes = kScanCodes[static_cast<int>(key)];
  if (modifiers & kCtrl) return Extended(codes.ctrl);
  if (modifiers & (kAlt | kMeta)) return Extended(codes.alt);
  if (modifiers & kShift) return Extended(codes.shift);
  return Extended(codes.plain);
}

std::string AltLetterKeyText(char letter) {
  const char upper =
      (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (int row = 0; row < 3; ++row) {
    const size_t at = kLetterRows[row].find(upper);
    if (upper != '\0' && at != std::string_view::npos) {
      // For "d" the second row matches at index 2, giving 30 + 2 = 32.
      return Extended(static_cast<uint8_t>(kLetterRowStarts[row] + at));
    }
  }
  return {};
}
