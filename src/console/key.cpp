#include "console/key.h"

std::string Key::Text() const {
  if (IsNone()) return {};
  if (IsExtended()) return std::string{'\0', static_cast<char>(Code())};
  return std::string(1, static_cast<char>(Code()));
}

std::string Key::Name() const {
  if (IsNone()) return {};
  const auto press = pc_keyboard::Find(*this);
  if (!press) {
    if (IsExtended()) return "Scan " + std::to_string(Code());
    if (Code() > ' ' && Code() != 0x7F) return Text();  // a code page 437 character
    return "Byte " + std::to_string(Code());
  }
  std::string name(press->key.name);
  if (name.size() == 1) {
    // A character key: what it types is its name; with Ctrl or Alt, its letter in capitals.
    if (press->modifiers == 0 || press->modifiers == kShift) return Text();
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  }
  if (press->modifiers == kShift) return "Shift+" + name;
  if (press->modifiers == kCtrl) return "Ctrl+" + name;
  if (press->modifiers == kAlt) return "Alt+" + name;
  return name;
}
