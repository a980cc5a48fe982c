#include "window/key_map.h"

#include <optional>
#include <utility>

#include "console/pc_keys.h"
#include "text/cp437.h"

namespace {

using Kind = KeyMeaning::Kind;

constexpr std::pair<SDL_Keycode, ExtendedKey> kExtendedKeys[] = {
    {SDLK_UP, ExtendedKey::Up},         {SDLK_DOWN, ExtendedKey::Down},
    {SDLK_LEFT, ExtendedKey::Left},     {SDLK_RIGHT, ExtendedKey::Right},
    {SDLK_HOME, ExtendedKey::Home},     {SDLK_END, ExtendedKey::End},
    {SDLK_PAGEUP, ExtendedKey::PageUp}, {SDLK_PAGEDOWN, ExtendedKey::PageDown},
    {SDLK_INSERT, ExtendedKey::Insert}, {SDLK_DELETE, ExtendedKey::Delete},
    {SDLK_F1, ExtendedKey::F1},         {SDLK_F2, ExtendedKey::F2},
    {SDLK_F3, ExtendedKey::F3},         {SDLK_F4, ExtendedKey::F4},
    {SDLK_F5, ExtendedKey::F5},         {SDLK_F6, ExtendedKey::F6},
    {SDLK_F7, ExtendedKey::F7},         {SDLK_F8, ExtendedKey::F8},
    {SDLK_F9, ExtendedKey::F9},         {SDLK_F10, ExtendedKey::F10},
    {SDLK_F11, ExtendedKey::F11},       {SDLK_F12, ExtendedKey::F12},
};

// The keypad's keys when Num Lock is off.
constexpr std::pair<SDL_Keycode, ExtendedKey> kKeypadKeys[] = {
    {SDLK_KP_8, ExtendedKey::Up},     {SDLK_KP_2, ExtendedKey::Down},
    {SDLK_KP_4, ExtendedKey::Left},   {SDLK_KP_6, ExtendedKey::Right},
    {SDLK_KP_7, ExtendedKey::Home},   {SDLK_KP_1, ExtendedKey::End},
    {SDLK_KP_9, ExtendedKey::PageUp}, {SDLK_KP_3, ExtendedKey::PageDown},
    {SDLK_KP_0, ExtendedKey::Insert}, {SDLK_KP_PERIOD, ExtendedKey::Delete},
};

// Alt with the keys of the top row: scan codes 120-131.
constexpr std::string_view kAltTopRow = "1234567890-=";
constexpr uint8_t kAltTopRowFirst = 120;

// Ordinary keys: plain, with Ctrl, with Alt (code 0 and this scan code).
struct OrdinaryKey {
  SDL_Keycode key;
  char plain;
  char ctrl;
  uint8_t alt;
};
constexpr OrdinaryKey kOrdinaryKeys[] = {
    {SDLK_RETURN, '\r', '\n', 28},
    {SDLK_KP_ENTER, '\r', '\n', 28},
    {SDLK_BACKSPACE, '\b', 127, 14},
    {SDLK_ESCAPE, 27, 27, 1},
};
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kCtrlTab = 148;

KeyMeaning Key(std::string text) {
  return {Kind::Key, std::move(text)};
}

std::string Extended(uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

template <size_t N>
std::optional<ExtendedKey> Find(const std::pair<SDL_Keycode, ExtendedKey> (&table)[N],
                                SDL_Keycode key) {
  for (const auto& [code, extended] : table) {
    if (code == key) return extended;
  }
  return std::nullopt;
}

bool IsModifierKey(SDL_Keycode key) {
  return key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LCTRL || key == SDLK_RCTRL ||
         key == SDLK_LALT || key == SDLK_RALT;
}

}  // namespace

KeyMeaning MeaningOfKey(SDL_Keycode key, uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const int pc_modifiers = (ctrl ? kCtrl : 0) | (alt ? kAlt : 0) | (shift ? kShift : 0);

  if (IsModifierKey(key)) return {Kind::Modifier, {}};
  if (key == SDLK_F11 && pc_modifiers == 0) return {Kind::FullScreen, {}};
  if (const auto extended = Find(kExtendedKeys, key)) {
    return Key(ExtendedKeyText(*extended, pc_modifiers));
  }
  if (const auto extended = Find(kKeypadKeys, key)) {
    if (modifiers & KMOD_NUM) return {Kind::Text, {}};
    return Key(ExtendedKeyText(*extended, pc_modifiers));
  }
  if (key == SDLK_PAUSE && ctrl) return Key("\x03");  // Ctrl+Break
  if (key == SDLK_TAB) {
    if (ctrl) return Key(Extended(kCtrlTab));
    if (alt) return {};
    return Key(shift ? Extended(kShiftTab) : "\t");
  }
  for (const OrdinaryKey& ordinary : kOrdinaryKeys) {
    if (ordinary.key != key) continue;
    if (ctrl) return Key(std::string(1, ordinary.ctrl));
    if (alt) return Key(Extended(ordinary.alt));
    return Key(std::string(1, ordinary.plain));
  }
  const bool letter = key >= 'a' && key <= 'z';
  if (ctrl && letter) return Key(std::string(1, static_cast<char>(key - 'a' + 1)));
  if (alt && letter) return Key(AltLetterKeyText(static_cast<char>(key)));
  if (alt && key > 0 && key < 128) {
    const size_t at = kAltTopRow.find(static_cast<char>(key));
    if (at != std::string_view::npos) return Key(Extended(kAltTopRowFirst + at));
  }
  if (ctrl || alt) return {};
  // A key that types a character (the layout decides which) brings a text input event.
  if (key >= ' ' && key != SDLK_DELETE && (key & SDLK_SCANCODE_MASK) == 0) return {Kind::Text, {}};
  if (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD) return {Kind::Text, {}};
  return {};
}

std::vector<std::string> TextInputKeys(std::string_view utf8) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[at]);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > utf8.size()) {
      ++at;  // a broken sequence: resynchronise at the next byte
      continue;
    }
    char32_t code_point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
      code_point = code_point << 6 | (static_cast<uint8_t>(utf8[at + i]) & 0x3F);
    }
    at += static_cast<size_t>(length);
    if (code_point < 0x20 || code_point == 0x7F) continue;
    if (const auto byte = UnicodeToCp437(code_point)) {
      keys.emplace_back(1, static_cast<char>(*byte));
    }
  }
  return keys;
}
