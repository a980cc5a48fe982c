#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/key_map.h"

namespace {

using Kind = KeyMeaning::Kind;

std::string Ext(int scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

struct KeyCase {
  SDL_Keycode key;
  uint16_t modifiers;
  KeyMeaning meaning;
};

// The key of a key text: one byte, or 0 and a scan code.
KeyMeaning Key(const std::string& text) {
  return {Kind::Key, text.size() == 1 ? ::Key::Byte(static_cast<uint8_t>(text[0]))
                                      : ::Key::Extended(static_cast<uint8_t>(text[1]))};
}
const KeyMeaning kText{Kind::Text, {}};
const KeyMeaning kModifier{Kind::Modifier, {}};
const KeyMeaning kIgnored{Kind::Ignored, {}};

TEST(WindowKeys, KeyEventsGiveThePcKeyTexts) {
  const std::vector<KeyCase> cases = {
      // The ordinary keys of the line input.
      {SDLK_RETURN, KMOD_NONE, Key("\r")},
      {SDLK_KP_ENTER, KMOD_NONE, Key("\r")},
      {SDLK_BACKSPACE, KMOD_NONE, Key("\b")},
      {SDLK_TAB, KMOD_NONE, Key("\t")},
      {SDLK_TAB, KMOD_LSHIFT, Key(Ext(15))},
      {SDLK_ESCAPE, KMOD_NONE, Key("\x1b")},
      {SDLK_c, KMOD_LCTRL, Key("\x03")},
      {SDLK_c, KMOD_RCTRL | KMOD_LSHIFT, Key("\x03")},
      {SDLK_PAUSE, KMOD_LCTRL, Key("\x03")},
      {SDLK_a, KMOD_LCTRL, Key("\x01")},
      // Extended keys, and the modifiers that give them codes of their own.
      {SDLK_UP, KMOD_NONE, Key(Ext(72))},
      {SDLK_DOWN, KMOD_NONE, Key(Ext(80))},
      {SDLK_LEFT, KMOD_NONE, Key(Ext(75))},
      {SDLK_RIGHT, KMOD_NONE, Key(Ext(77))},
      {SDLK_LEFT, KMOD_LCTRL, Key(Ext(115))},
      {SDLK_RIGHT, KMOD_RCTRL, Key(Ext(116))},
      {SDLK_LEFT, KMOD_LSHIFT, Key(Ext(75))},
      {SDLK_HOME, KMOD_NONE, Key(Ext(71))},
      {SDLK_END, KMOD_NONE, Key(Ext(79))},
      {SDLK_END, KMOD_LCTRL, Key(Ext(117))},
      {SDLK_PAGEUP, KMOD_NONE, Key(Ext(73))},
      {SDLK_PAGEDOWN, KMOD_NONE, Key(Ext(81))},
      {SDLK_INSERT, KMOD_NONE, Key(Ext(82))},
      {SDLK_DELETE, KMOD_NONE, Key(Ext(83))},
      {SDLK_F1, KMOD_NONE, Key(Ext(59))},
      {SDLK_F10, KMOD_NONE, Key(Ext(68))},
      {SDLK_F12, KMOD_NONE, Key(Ext(134))},
      {SDLK_F1, KMOD_LSHIFT, Key(Ext(84))},
      {SDLK_F1, KMOD_LCTRL, Key(Ext(94))},
      {SDLK_F1, KMOD_LALT, Key(Ext(104))},
      {SDLK_F11, KMOD_LSHIFT, Key(Ext(135))},
      {SDLK_F11, KMOD_NONE, {Kind::FullScreen, {}}},
      // The keypad: cursor keys without Num Lock, digits (as text) with it.
      {SDLK_KP_8, KMOD_NONE, Key(Ext(72))},
      {SDLK_KP_PERIOD, KMOD_NONE, Key(Ext(83))},
      {SDLK_KP_8, KMOD_NUM, kText},
      // Alt with letters, the top row and the others.
      {SDLK_q, KMOD_LALT, Key(Ext(16))},
      {SDLK_a, KMOD_RALT, Key(Ext(30))},
      {SDLK_m, KMOD_LALT | KMOD_LSHIFT, Key(Ext(50))},
      {SDLK_1, KMOD_LALT, Key(Ext(120))},
      {SDLK_0, KMOD_LALT, Key(Ext(129))},
      {SDLK_MINUS, KMOD_LALT, Key(Ext(130))},
      {SDLK_EQUALS, KMOD_LALT, Key(Ext(131))},
      {SDLK_RETURN, KMOD_LALT, Key(Ext(28))},
      {SDLK_BACKSPACE, KMOD_LALT, Key(Ext(14))},
      {SDLK_ESCAPE, KMOD_LALT, Key(Ext(1))},
      {SDLK_UP, KMOD_LALT, Key(Ext(152))},
      // Characters come as text input; Ctrl or Alt with one the PC has no code for is nothing.
      {SDLK_a, KMOD_NONE, kText},
      {SDLK_a, KMOD_LSHIFT, kText},
      {SDLK_SPACE, KMOD_NONE, kText},
      {SDLK_PLUS, KMOD_NONE, kText},
      {0xE4, KMOD_NONE, kText},  // a-umlaut on a Finnish keyboard
      {SDLK_1, KMOD_LCTRL, kIgnored},
      {SDLK_COMMA, KMOD_LALT, Key(Ext(51))},  // as the terminal reads Alt+,
      {SDLK_TAB, KMOD_LALT, Key(Ext(165))},
      // A modifier alone.
      {SDLK_LSHIFT, KMOD_LSHIFT, kModifier},
      {SDLK_RSHIFT, KMOD_RSHIFT, kModifier},
      {SDLK_LCTRL, KMOD_LCTRL, kModifier},
      {SDLK_RCTRL, KMOD_NONE, kModifier},
      {SDLK_LALT, KMOD_LALT, kModifier},
      {SDLK_RALT, KMOD_NONE, kModifier},
      // Keys the PC keyboard did not have.
      {SDLK_LGUI, KMOD_LGUI, kIgnored},
      {SDLK_CAPSLOCK, KMOD_NONE, kIgnored},
      {SDLK_PRINTSCREEN, KMOD_NONE, kIgnored},
  };
  for (const KeyCase& c : cases) {
    const KeyMeaning meaning = MeaningOfKey(c.key, c.modifiers);
    EXPECT_EQ(meaning.kind, c.meaning.kind) << "key " << c.key << " mod " << c.modifiers;
    EXPECT_EQ(meaning.key.Text(), c.meaning.key.Text())
        << "key " << c.key << " mod " << c.modifiers;
  }
}

TEST(WindowKeys, TypedTextArrivesAsCodePage437Bytes) {
  EXPECT_EQ(TextInputBytes("\xC3\xA4\xC3\xB6\xC3\xA5\xC3\x84\xC3\x96\xC3\x85"),
            "\x84\x94\x86\x8E\x99\x8F");
  EXPECT_EQ(TextInputBytes("aZ 5"), "aZ 5");
  // No code page 437 byte (the euro sign, a kanji), a control character, broken UTF-8: dropped.
  EXPECT_EQ(TextInputBytes("\xE2\x82\xAC"
                           "b\xE6\xBC\xA2\x01\xC3"),
            "b");
  EXPECT_EQ(TextInputBytes("\x80x"), "x");
}

// SDL reports AltGr as Right Alt. On a layout where it is AltGr it chooses the key's third
// character, which comes as text; Left Alt, and Right Alt where the layout has no AltGr, make the
// PC's Alt keys, and their text input is dropped.
TEST(WindowKeys, AltGrTypesTextWhereTheLayoutHasIt) {
  struct Case {
    const char* what;
    SDL_Keycode key;
    uint16_t modifiers;
    bool right_alt_is_altgr;
    KeyMeaning meaning;
    bool text_kept;
  };
  const Case cases[] = {
      {"AltGr+2 (@ on a Finnish keyboard)", SDLK_2, KMOD_RALT, true, kText, true},
      {"AltGr++ (backslash)", SDLK_PLUS, KMOD_RALT, true, kText, true},
      {"AltGr+Shift+key", SDLK_q, KMOD_RALT | KMOD_LSHIFT, true, kText, true},
      {"AltGr alone still a modifier press", SDLK_RALT, KMOD_RALT, true, kModifier, true},
      {"AltGr with a named key", SDLK_F1, KMOD_RALT, true, Key(Ext(59)), true},
      {"Right Alt without AltGr", SDLK_a, KMOD_RALT, false, Key(Ext(30)), false},
      {"Left Alt beside AltGr", SDLK_a, KMOD_LALT, true, Key(Ext(30)), false},
      {"both Alts", SDLK_a, KMOD_LALT | KMOD_RALT, true, Key(Ext(30)), false},
      {"AltGr with Ctrl", SDLK_c, KMOD_RALT | KMOD_LCTRL, true, Key("\x03"), false},
  };
  for (const Case& c : cases) {
    const uint16_t modifiers = PcModifiers(c.modifiers, c.right_alt_is_altgr);
    const KeyMeaning meaning = MeaningOfKey(c.key, modifiers);
    EXPECT_EQ(meaning.kind, c.meaning.kind) << c.what;
    EXPECT_EQ(meaning.key.Text(), c.meaning.key.Text()) << c.what;
    EXPECT_EQ(TypesText(modifiers), c.text_kept) << c.what;
  }
  // What AltGr types on Finnish and German keyboards; the euro sign has no code page 437 byte.
  EXPECT_EQ(TextInputBytes("@$\\{[]}|~\xE2\x82\xAC"), "@$\\{[]}|~");
}

}  // namespace
