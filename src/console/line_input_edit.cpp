/*
 * Applies one key at a time to a line being typed and reports whether the key was handled,
 * deserves a beep, or ends the input. ApplyLineKey splits extended keys from ordinary ones, and
 * both paths add characters through Type, which enforces the length limit. The text, cursor and
 * insert mode live in the caller's LineEdit, which carries them from key to key. The cursor must
 * stay within 0 to text.size(), because the string operations here throw for a position past the
 * end.
 */
#include "console/line_input_edit.h"

#include <algorithm>

namespace {

// Keys compare by their code alone, so Ctrl+M, which also gives byte 13, counts as Enter.
constexpr Key kEnter = KeyNamed("Enter");
constexpr Key kCtrlC = KeyNamed("Ctrl+C");
constexpr Key kEsc = KeyNamed("Esc");
constexpr Key kBackspace = KeyNamed("Backspace");
constexpr Key kTab = KeyNamed("Tab");
constexpr Key kCtrlT = KeyNamed("Ctrl+T");  // toggles the function-key labels, and there are none
constexpr Key kInsert = KeyNamed("Ins");
constexpr Key kDelete = KeyNamed("Del");
constexpr Key kLeft = KeyNamed("Left");
constexpr Key kRight = KeyNamed("Right");
constexpr Key kUp = KeyNamed("Up");
constexpr Key kDown = KeyNamed("Down");
constexpr Key kHome = KeyNamed("Home");
constexpr Key kEnd = KeyNamed("End");
constexpr Key kCtrlLeft = KeyNamed("Ctrl+Left");
constexpr Key kCtrlRight = KeyNamed("Ctrl+Right");
constexpr Key kCtrlEnd = KeyNamed("Ctrl+End");
constexpr std::size_t kTabStop = 8;

// Only ASCII letters and digits form words; accented code page 437 letters separate them like
// punctuation.
bool IsWordCharacter(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
         (character >= '0' && character <= '9');
}

// Types `count` copies of a character at the cursor, or refuses the whole key when the line
// would grow past its limit.
LineKeyResult Type(LineEdit& line, std::size_t count, char character) {
  const std::size_t length = line.text.size();
  // Overwriting lengthens the line only past its end: with 255 characters and the cursor at 254
  // one more character fits, at 255 it is refused.
  const std::size_t new_length =
      line.inserting ? length + count : std::max(length, line.cursor + count);
  if (new_length > kMaxInputLength) return LineKeyResult::Refused;
  if (line.inserting) {
    line.text.insert(line.cursor, count, character);
  } else {
    line.text.resize(new_length, ' ');
    // Overwrites as many characters as it writes. A tab at cursor 1 in "AB" blanks the B and
    // leaves eight characters.
    line.text.replace(line.cursor, count, count, character);
  }
  line.cursor += count;
  return LineKeyResult::Edited;
}

// Skips separators first, then the word before them: in "GO TO 10" from 6 it passes the blank and
// stops at 3. Without an earlier word it returns 0.
std::size_t PreviousWordStart(const std::string& text, std::size_t from) {
  while (from > 0 && !IsWordCharacter(text[from - 1])) --from;
  while (from > 0 && IsWordCharacter(text[from - 1])) --from;
  return from;
}

// Leaves the current word, then the separators: in "GO TO 10" 3 leads to 6. After the last word it
// returns the text's size.
std::size_t NextWordStart(const std::string& text, std::size_t from) {
  while (from < text.size() && IsWordCharacter(text[from])) ++from;
  while (from < text.size() && !IsWordCharacter(text[from])) ++from;
  return from;
}

LineKeyResult ApplyOrdinaryKey(LineEdit& line, Key key) {
  if (key == kEnter) return LineKeyResult::Accept;
  if (key == kCtrlC) return LineKeyResult::Break;
  if (key == kEsc) {
    // A fresh LineEdit also puts the cursor at 0 and ends inserting.
    line = LineEdit{};
  } else if (key == kBackspace) {
    if (line.cursor > 0) {
      --line.cursor;
      line.text.erase(line.cursor, 1);
    } else if (!line.text.empty()) {
      // At the start of the line Backspace deletes the first character, as Delete would there.
      line.text.erase(0, 1);
    }
  } else if (key == kTab) {
    // The count runs from 1 to 8: cursor 10 gives 6 blanks, cursor 8 gives 8.
    return Type(line, kTabStop - line.cursor % kTabStop, ' ');
  } else if (key != kCtrlT) {
    if (key.Code() < ' ') return LineKeyResult::Refused;
    return Type(line, 1, static_cast<char>(key.Code()));
  }
  return LineKeyResult::Edited;
}

LineKeyResult ApplyExtendedKey(LineEdit& line, Key key) {
  if (key == kInsert) {
    line.inserting = !line.inserting;
    return LineKeyResult::Edited;
  }
  if (key == kDelete) {
    if (line.cursor < line.text.size()) line.text.erase(line.cursor, 1);
    return LineKeyResult::Edited;
  }
  // Returning before the insert mode is cleared lets function keys leave the line wholly
  // unchanged.
  if (key.IsFunctionKey()) return LineKeyResult::Edited;
  // The other keys with a role move the cursor and end inserting.
  const bool moves = key == kLeft || key == kRight || key == kUp || key == kDown || key == kHome ||
                     key == kEnd || key == kCtrlLeft || key == kCtrlRight || key == kCtrlEnd;
  if (!moves) return LineKeyResult::Refused;
  // Cleared before the keys are told apart, so Up and Down end inserting even though they are
  // refused.
  line.inserting = false;
  if (key == kLeft) {
    if (line.cursor > 0) --line.cursor;
  } else if (key == kRight) {
    // Right at the end of the line types a blank, and is refused once the line is full.
    if (line.cursor == line.text.size()) return Type(line, 1, ' ');
    ++line.cursor;
  } else if (key == kUp || key == kDown) {
    return LineKeyResult::Refused;
  } else if (key == kHome) {
    line.cursor = 0;
  } else if (key == kEnd) {
    line.cursor = line.text.size();
  } else if (key == kCtrlLeft) {
    line.cursor = PreviousWordStart(line.text, line.cursor);
  } else if (key == kCtrlRight) {
    line.cursor = NextWordStart(line.text, line.cursor);
  } else {
    line.text.erase(line.cursor);  // Ctrl+End
  }
  return LineKeyResult::Edited;
}

}  // namespace

LineKeyResult ApplyLineKey(LineEdit& line, Key key) {
  // No key has code -1, whose low byte 255 would otherwise be typed as a character.
  if (key.IsNone()) return LineKeyResult::Refused;
  // Code() drops the extended mark: Up has scan code 72, which the ordinary path would type as
  // "H".
  return key.IsExtended() ? ApplyExtendedKey(line, key) : ApplyOrdinaryKey(line, key);
}
