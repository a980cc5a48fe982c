#include "console/line_input_edit.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr char kCtrlC = 3;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
constexpr char kCtrlT = 20;  // toggles the function-key labels, and there are none
constexpr char kEsc = 27;
constexpr std::size_t kTabStop = 8;

// Scan codes of the extended keys that have a role here.
constexpr uint8_t kHomeKey = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEndKey = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kInsert = 82;
constexpr uint8_t kDelete = 83;
constexpr uint8_t kCtrlLeft = 115;
constexpr uint8_t kCtrlRight = 116;
constexpr uint8_t kCtrlEnd = 117;

bool IsFunctionKey(uint8_t scan_code) {
  return (scan_code >= 59 && scan_code <= 68) ||   // F1-F10
         (scan_code >= 84 && scan_code <= 113) ||  // the same with Shift, Ctrl or Alt
         (scan_code >= 133 && scan_code <= 140);   // F11, F12, alone and with modifiers
}

bool IsWordCharacter(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
         (character >= '0' && character <= '9');
}

// Types `count` copies of a character at the cursor, or refuses the whole key when the line
// would grow past its limit.
LineKeyResult Type(LineEdit& line, std::size_t count, char character) {
  const std::size_t length = line.text.size();
  const std::size_t new_length =
      line.inserting ? length + count : std::max(length, line.cursor + count);
  if (new_length > kMaxInputLength) return LineKeyResult::Refused;
  if (line.inserting) {
    line.text.insert(line.cursor, count, character);
  } else {
    line.text.resize(new_length, ' ');
    line.text.replace(line.cursor, count, count, character);
  }
  line.cursor += count;
  return LineKeyResult::Edited;
}

std::size_t PreviousWordStart(const std::string& text, std::size_t from) {
  while (from > 0 && !IsWordCharacter(text[from - 1])) --from;
  while (from > 0 && IsWordCharacter(text[from - 1])) --from;
  return from;
}

std::size_t NextWordStart(const std::string& text, std::size_t from) {
  while (from < text.size() && IsWordCharacter(text[from])) ++from;
  while (from < text.size() && !IsWordCharacter(text[from])) ++from;
  return from;
}

LineKeyResult ApplyOrdinaryKey(LineEdit& line, char key) {
  switch (key) {
    case kEnter:
      return LineKeyResult::Accept;
    case kCtrlC:
      return LineKeyResult::Break;
    case kEsc:
      line = LineEdit{};
      return LineKeyResult::Edited;
    case kBackspace:
      if (line.cursor > 0) {
        --line.cursor;
        line.text.erase(line.cursor, 1);
      } else if (!line.text.empty()) {
        line.text.erase(0, 1);
      }
      return LineKeyResult::Edited;
    case kTab:
      return Type(line, kTabStop - line.cursor % kTabStop, ' ');
    case kCtrlT:
      return LineKeyResult::Edited;
    default:
      if (static_cast<uint8_t>(key) < ' ') return LineKeyResult::Refused;
      return Type(line, 1, key);
  }
}

LineKeyResult ApplyExtendedKey(LineEdit& line, uint8_t scan_code) {
  switch (scan_code) {
    case kInsert:
      line.inserting = !line.inserting;
      return LineKeyResult::Edited;
    case kDelete:
      if (line.cursor < line.text.size()) line.text.erase(line.cursor, 1);
      return LineKeyResult::Edited;
    case kLeft:
      line.inserting = false;
      if (line.cursor > 0) --line.cursor;
      return LineKeyResult::Edited;
    case kRight:
      line.inserting = false;
      if (line.cursor == line.text.size()) return Type(line, 1, ' ');
      ++line.cursor;
      return LineKeyResult::Edited;
    case kUp:
    case kDown:
      line.inserting = false;
      return LineKeyResult::Refused;
    case kHomeKey:
      line.inserting = false;
      line.cursor = 0;
      return LineKeyResult::Edited;
    case kEndKey:
      line.inserting = false;
      line.cursor = line.text.size();
      return LineKeyResult::Edited;
    case kCtrlLeft:
      line.inserting = false;
      line.cursor = PreviousWordStart(line.text, line.cursor);
      return LineKeyResult::Edited;
    case kCtrlRight:
      line.inserting = false;
      line.cursor = NextWordStart(line.text, line.cursor);
      return LineKeyResult::Edited;
    case kCtrlEnd:
      line.inserting = false;
      line.text.erase(line.cursor);
      return LineKeyResult::Edited;
    default:
      return IsFunctionKey(scan_code) ? LineKeyResult::Edited : LineKeyResult::Refused;
  }
}

}  // namespace

LineKeyResult ApplyLineKey(LineEdit& line, std::string_view key) {
  if (key.size() == 1) return ApplyOrdinaryKey(line, key[0]);
  if (key.size() == 2 && key[0] == '\0') {
    return ApplyExtendedKey(line, static_cast<uint8_t>(key[1]));
  }
  return LineKeyResult::Refused;
}
