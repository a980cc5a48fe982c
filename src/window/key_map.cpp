/*
 * Sorts an SDL key press into a KeyMeaning and turns typed text into code page bytes. MeaningOfKey
 * tests special cases before general ones, so the order of its checks decides the outcome. A
 * character key without Ctrl or Alt yields Kind::Text and no key; the character itself goes
 * through TextInputBytes. PcModifiers belongs before the other two steps, since MeaningOfKey and
 * TypesText both look at the Alt bits it may clear.
 */
#include "window/key_map.h"

#include <optional>
#include <utility>

#include "console/key.h"
#include "text/cp437.h"

namespace {

using Kind = KeyMeaning::Kind;

struct SdlKey {
  SDL_Keycode code;
  Key key;
};

// The keys that type no character: their PC key and, with modifiers, what the one key table
// gives for the combination.
constexpr SdlKey kNamedKeys[] = {
    {SDLK_UP, KeyNamed("Up")},
    {SDLK_DOWN, KeyNamed("Down")},
    {SDLK_LEFT, KeyNamed("Left")},
    {SDLK_RIGHT, KeyNamed("Right")},
    {SDLK_HOME, KeyNamed("Home")},
    {SDLK_END, KeyNamed("End")},
    {SDLK_PAGEUP, KeyNamed("PgUp")},
    {SDLK_PAGEDOWN, KeyNamed("PgDn")},
    {SDLK_INSERT, KeyNamed("Ins")},
    {SDLK_DELETE, KeyNamed("Del")},
    {SDLK_F1, KeyNamed("F1")},
    {SDLK_F2, KeyNamed("F2")},
    {SDLK_F3, KeyNamed("F3")},
    {SDLK_F4, KeyNamed("F4")},
    {SDLK_F5, KeyNamed("F5")},
    {SDLK_F6, KeyNamed("F6")},
    {SDLK_F7, KeyNamed("F7")},
    {SDLK_F8, KeyNamed("F8")},
    {SDLK_F9, KeyNamed("F9")},
    {SDLK_F10, KeyNamed("F10")},
    {SDLK_F11, KeyNamed("F11")},
    {SDLK_F12, KeyNamed("F12")},
    {SDLK_RETURN, KeyNamed("Enter")},
    {SDLK_KP_ENTER, KeyNamed("Enter")},
    {SDLK_BACKSPACE, KeyNamed("Backspace")},
    {SDLK_ESCAPE, KeyNamed("Esc")},
    {SDLK_TAB, KeyNamed("Tab")},
};

// The keypad's keys when Num Lock is off.
constexpr SdlKey kKeypadKeys[] = {
    {SDLK_KP_8, KeyNamed("Up")},       {SDLK_KP_2, KeyNamed("Down")}, {SDLK_KP_4, KeyNamed("Left")},
    {SDLK_KP_6, KeyNamed("Right")},    {SDLK_KP_7, KeyNamed("Home")}, {SDLK_KP_1, KeyNamed("End")},
    {SDLK_KP_9, KeyNamed("PgUp")},     {SDLK_KP_3, KeyNamed("PgDn")}, {SDLK_KP_0, KeyNamed("Ins")},
    {SDLK_KP_PERIOD, KeyNamed("Del")},
};

template <size_t N>
std::optional<Key> Find(const SdlKey (&table)[N], SDL_Keycode code) {
  for (const SdlKey& entry : table) {
    if (entry.code == code) return entry.key;
  }
  return std::nullopt;
}

// A key that is none becomes the default meaning, Ignored, so a combination without a code is not
// passed on as an empty key.
KeyMeaning Press(Key key) {
  if (key.IsNone()) return {};
  return {Kind::Key, key};
}

bool IsModifierKey(SDL_Keycode key) {
  return key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LCTRL || key == SDLK_RCTRL ||
         key == SDLK_LALT || key == SDLK_RALT;
}

}  // namespace

uint16_t PcModifiers(uint16_t modifiers, bool right_alt_is_altgr) {
  // Only the right Alt bit is cleared, so Left Alt held together with AltGr still counts as Alt.
  return right_alt_is_altgr ? modifiers & ~KMOD_RALT : modifiers;
}

bool TypesText(uint16_t modifiers) {
  return (modifiers & (KMOD_CTRL | KMOD_ALT)) == 0;
}

KeyMeaning MeaningOfKey(SDL_Keycode key, uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const int pc_modifiers = (ctrl ? kCtrl : 0) | (alt ? kAlt : 0) | (shift ? kShift : 0);

  if (IsModifierKey(key)) return {Kind::Modifier, {}};
  // Must come before the named keys, whose table also holds F11: Shift+F11 falls through to that
  // lookup.
  if (key == SDLK_F11 && pc_modifiers == 0) return {Kind::FullScreen, {}};
  if (const auto named = Find(kNamedKeys, key)) return Press(named->With(pc_modifiers));
  if (const auto keypad = Find(kKeypadKeys, key)) {
    if (modifiers & KMOD_NUM) return {Kind::Text, {}};
    return Press(keypad->With(pc_modifiers));
  }
  if (key == SDLK_PAUSE && ctrl) return Press(Key::Byte(3));  // Ctrl+Break
  // With Ctrl or Alt a character key gives its PC code; alone it brings a text input event,
  // whose character the layout decides.
  if ((ctrl || alt) && key > ' ' && key < 127) {
    // Shift is masked out, so Ctrl+Shift+A and Ctrl+A give the same key.
    return Press(Key::Byte(static_cast<uint8_t>(key)).With(pc_modifiers & ~kShift));
  }
  if (ctrl || alt) return {};
  // SDL sets the scancode mask bit in keycodes that stand for no character; without it the keycode
  // is the character itself.
  if (key >= ' ' && key != SDLK_DELETE && (key & SDLK_SCANCODE_MASK) == 0) return {Kind::Text, {}};
  // Keypad keys carry the mask bit and so need a range test of their own. Keypad Enter lies inside
  // the range but was matched above.
  if (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD) return {Kind::Text, {}};
  return {};
}

std::string TextInputBytes(std::string_view utf8) {
  std::string bytes;
  size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[at]);
    // The high bits of the lead byte give the length; a stray continuation byte, 0x80 to 0xBF,
    // gives 0.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > utf8.size()) {
      ++at;  // a broken sequence: resynchronise at the next byte
      continue;
    }
    // The mask keeps the payload bits of the lead: for C3 A9 it is 0x1F, leaving 3, and 3 << 6 |
    // 0x29 is 0xE9.
    char32_t code_point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
      code_point = code_point << 6 | (static_cast<uint8_t>(utf8[at + i]) & 0x3F);
    }
    at += static_cast<size_t>(length);
    if (code_point < 0x20 || code_point == 0x7F) continue;
    if (const auto byte = UnicodeToCp437(code_point)) {
      bytes += static_cast<char>(*byte);
    }
  }
  return bytes;
}
