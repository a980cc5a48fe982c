#pragma once

// A key as the program reads it: the PC's key text, one byte for an ordinary key, code 0 and
// the scan code for an extended key (the cursor and function keys, Alt with a key). Keys have
// names, read and written through the one table of the keyboard below, so code and tests spell
// them as "a", "Enter", "Up", "F1", "Shift+Tab", "Ctrl+Left" or "Alt+X".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The modifiers held with a key, as bits.
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;

class Key {
 public:
  constexpr Key() = default;  // no key: a combination the PC gives no code for
  static constexpr Key Byte(uint8_t byte) { return Key(byte); }
  static constexpr Key Extended(uint8_t scan_code) { return Key(kExtended + scan_code); }
  // The key a name stands for; nothing for a name that is no key, or a combination that gives
  // none. Names of keys and modifiers are read in any case; a single character is that byte.
  static constexpr std::optional<Key> Parse(std::string_view name);

  constexpr bool IsNone() const { return code_ < 0; }
  constexpr bool IsExtended() const { return code_ >= kExtended; }
  // The byte of an ordinary key, the scan code of an extended one.
  constexpr uint8_t Code() const { return static_cast<uint8_t>(code_ & 0xFF); }
  // This key with more modifiers held (Left with kCtrl is Ctrl+Left); no key where the PC gives
  // the combination none. Ctrl wins over Alt, Alt over Shift, as far as the PC gave the
  // combination a code of its own (Shift with a cursor key is the key alone).
  constexpr Key With(int modifiers) const;
  // F1 to F12, alone or with any modifier.
  constexpr bool IsFunctionKey() const;

  std::string Text() const;  // "" for no key
  std::string Name() const;  // "" for no key
  constexpr bool operator==(const Key&) const = default;

 private:
  static constexpr int kExtended = 0x100;
  constexpr explicit Key(int code) : code_(code) {}
  int code_ = -1;
};

// A key named in the program's own code; an unknown name does not compile.
consteval Key KeyNamed(std::string_view name);

namespace pc_keyboard {

// A key of the keyboard and the key text it gives alone, with Shift, with Ctrl and with Alt
// (no key where the PC gives none).
struct KeyRow {
  std::string_view name;  // a character key is named by the character it types alone
  Key plain, shift, ctrl, alt;
};

constexpr Key B(uint8_t byte) {
  return Key::Byte(byte);
}
constexpr Key E(uint8_t scan_code) {
  return Key::Extended(scan_code);
}

// The keys that do not type a character of their own name.
inline constexpr KeyRow kNamedKeys[] = {
    {"Esc", B(27), B(27), B(27), E(1)},      {"Backspace", B(8), B(8), B(127), E(14)},
    {"Tab", B(9), E(15), E(148), E(165)},    {"Enter", B(13), B(13), B(10), E(28)},
    {"Space", B(32), B(32), B(32), B(32)},   {"Up", E(72), E(72), E(141), E(152)},
    {"Down", E(80), E(80), E(145), E(160)},  {"Left", E(75), E(75), E(115), E(155)},
    {"Right", E(77), E(77), E(116), E(157)}, {"Home", E(71), E(71), E(119), E(151)},
    {"End", E(79), E(79), E(117), E(159)},   {"PgUp", E(73), E(73), E(132), E(153)},
    {"PgDn", E(81), E(81), E(118), E(161)},  {"Ins", E(82), E(82), E(146), E(162)},
    {"Del", E(83), E(83), E(147), E(163)},   {"F1", E(59), E(84), E(94), E(104)},
    {"F2", E(60), E(85), E(95), E(105)},     {"F3", E(61), E(86), E(96), E(106)},
    {"F4", E(62), E(87), E(97), E(107)},     {"F5", E(63), E(88), E(98), E(108)},
    {"F6", E(64), E(89), E(99), E(109)},     {"F7", E(65), E(90), E(100), E(110)},
    {"F8", E(66), E(91), E(101), E(111)},    {"F9", E(67), E(92), E(102), E(112)},
    {"F10", E(68), E(93), E(103), E(113)},   {"F11", E(133), E(135), E(137), E(139)},
    {"F12", E(134), E(136), E(138), E(140)},
};

// The character keys row by row, as on the US layout: what each types alone and with Shift.
// With Alt each gives its scan code, except the top row, which has codes of its own.
struct CharacterRow {
  uint8_t first_scan_code;
  uint8_t first_alt_code;
  std::string_view plain, shifted;
};

inline constexpr CharacterRow kCharacterRows[] = {
    {2, 120, "1234567890-=", "!@#$%^&*()_+"},
    {16, 16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, 30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, 43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// Ctrl with a character key: the control byte of a letter and of the keys beside them; Ctrl+2
// gives code 0 and its scan code.
constexpr Key CtrlKey(const CharacterRow& row, size_t index) {
  const char plain = row.plain[index];
  const char shifted = row.shifted[index];
  if ((plain >= 'a' && plain <= 'z') || plain == '[' || plain == '\\' || plain == ']') {
    return B(static_cast<uint8_t>(plain & 0x1F));
  }
  if (shifted == '^' || shifted == '_') return B(static_cast<uint8_t>(shifted & 0x1F));
  if (shifted == '@') return E(static_cast<uint8_t>(row.first_scan_code + index));
  return {};
}

constexpr KeyRow CharacterKey(const CharacterRow& row, size_t index) {
  return {row.plain.substr(index, 1), B(static_cast<uint8_t>(row.plain[index])),
          B(static_cast<uint8_t>(row.shifted[index])), CtrlKey(row, index),
          E(static_cast<uint8_t>(row.first_alt_code + index))};
}

// Calls `visit` with every key of the keyboard, the named ones first, until it returns true.
template <typename Visit>
constexpr void ForEachKey(Visit visit) {
  for (const KeyRow& row : kNamedKeys) {
    if (visit(row)) return;
  }
  for (const CharacterRow& row : kCharacterRows) {
    for (size_t index = 0; index < row.plain.size(); ++index) {
      if (visit(CharacterKey(row, index))) return;
    }
  }
}

// A key of the keyboard pressed with modifiers.
struct KeyPress {
  KeyRow key;
  int modifiers = 0;
};

constexpr Key Pick(const KeyRow& row, int modifiers) {
  if (modifiers & kCtrl) return row.ctrl;
  if (modifiers & kAlt) return row.alt;
  if (modifiers & kShift) return row.shift;
  return row.plain;
}

// The key and the modifiers that give `key`, the first in the table's order.
constexpr std::optional<KeyPress> Find(Key key) {
  std::optional<KeyPress> found;
  if (key.IsNone()) return found;
  ForEachKey([&](const KeyRow& row) {
    for (int modifiers : {0, kShift, kCtrl, kAlt}) {
      if (Pick(row, modifiers) == key) {
        found = KeyPress{row, modifiers};
        return true;
      }
    }
    return false;
  });
  return found;
}

constexpr bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "Byte 0" and "Scan 42" name the key texts that no key of the table gives.
constexpr std::optional<Key> ParseCode(std::string_view name) {
  const bool byte = name.starts_with("Byte ");
  if (!byte && !name.starts_with("Scan ")) return std::nullopt;
  const std::string_view digits = name.substr(5);
  int code = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    code = code * 10 + (c - '0');
    if (code > 255) return std::nullopt;
  }
  if (digits.empty()) return std::nullopt;
  const auto value = static_cast<uint8_t>(code);
  return byte ? B(value) : E(value);
}

// A name such as "Ctrl+Left", "Alt+1", "Shift+Tab", "a" or "F5", taken apart into the key and the
// modifiers; nothing for a name the table does not know.
constexpr std::optional<KeyPress> ParsePress(std::string_view name) {
  constexpr std::pair<std::string_view, int> kPrefixes[] = {
      {"Shift+", kShift}, {"Ctrl+", kCtrl}, {"Alt+", kAlt}};
  int modifiers = 0;
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const auto& [prefix, bit] : kPrefixes) {
      if (name.size() > prefix.size() && SameName(name.substr(0, prefix.size()), prefix)) {
        modifiers |= bit;
        name.remove_prefix(prefix.size());
        stripped = true;
      }
    }
  }
  std::optional<KeyPress> press;
  if (name.size() == 1) {
    const Key typed = B(static_cast<uint8_t>(name[0]));
    press = Find(typed);
    // A character no key of the table types (a code page 437 letter) is a key of its own.
    if (!press) press = KeyPress{{name, typed, {}, {}, {}}, 0};
    // With Ctrl or Alt a letter names its key, in either case: Alt+X is not Alt+Shift+X.
    const bool letter = (name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z');
    if (letter && (modifiers & (kCtrl | kAlt))) press->modifiers = 0;
  } else {
    ForEachKey([&](const KeyRow& row) {
      if (!SameName(row.name, name)) return false;
      press = KeyPress{row, 0};
      return true;
    });
  }
  if (!press) {
    const std::optional<Key> code = ParseCode(name);
    if (!code || modifiers != 0) return std::nullopt;
    return KeyPress{{name, *code, {}, {}, {}}, 0};
  }
  press->modifiers |= modifiers;
  return press;
}

}  // namespace pc_keyboard

constexpr std::optional<Key> Key::Parse(std::string_view name) {
  const auto press = pc_keyboard::ParsePress(name);
  if (!press) return std::nullopt;
  const Key key = pc_keyboard::Pick(press->key, press->modifiers);
  if (key.IsNone()) return std::nullopt;
  return key;
}

constexpr Key Key::With(int modifiers) const {
  const auto press = pc_keyboard::Find(*this);
  if (!press) return modifiers == 0 ? *this : Key{};
  return pc_keyboard::Pick(press->key, press->modifiers | modifiers);
}

constexpr bool Key::IsFunctionKey() const {
  const auto press = pc_keyboard::Find(*this);
  if (!press) return false;
  const std::string_view name = press->key.name;
  return name.size() >= 2 && name[0] == 'F' && name[1] >= '0' && name[1] <= '9';
}

consteval Key KeyNamed(std::string_view name) {
  const std::optional<Key> key = Key::Parse(name);
  if (!key) throw "not the name of a key";
  return *key;
}
