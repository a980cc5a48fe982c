/*
 * Checks how a Key is made from a name, named again, turned into the text a program reads, and
 * changed by modifiers. A key is a byte or an extended key with a scan code, and a default Key is
 * neither. Several names can lead to one key, so a key survives the way through its name and back,
 * but a name may return in another form.
 */
#include "console/key.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Keys in failure messages by their names.
void PrintTo(const Key& key, std::ostream* out) {
  *out << (key.IsNone() ? "no key" : key.Name());
}

namespace {

// Narrows to one byte, so callers must stay within 0 to 255.
Key Ext(int scan_code) {
  return Key::Extended(static_cast<uint8_t>(scan_code));
}

// The PC's own codes, written out here rather than taken from the table they check.
TEST(Key, NamesGiveThePcKeyTexts) {
  struct Case {
    const char* name;
    Key key;
  };
  // Modifiers without a code of their own drop out: Shift+Up is 72 like Up, and Ctrl+Shift+Left is
  // 115 like Ctrl+Left. Ctrl with a letter gives its place in the alphabet, 3 for C, and Ctrl+[ is
  // 27, the same key as Esc.
  const Case cases[] = {
      {"Up", Ext(72)},
      {"Down", Ext(80)},
      {"Left", Ext(75)},
      {"Right", Ext(77)},
      {"Home", Ext(71)},
      {"End", Ext(79)},
      {"PgUp", Ext(73)},
      {"PgDn", Ext(81)},
      {"Ins", Ext(82)},
      {"Del", Ext(83)},
      {"F1", Ext(59)},
      {"F10", Ext(68)},
      {"F11", Ext(133)},
      {"F12", Ext(134)},
      {"Ctrl+Left", Ext(115)},
      {"Ctrl+Right", Ext(116)},
      {"Ctrl+End", Ext(117)},
      {"Ctrl+Home", Ext(119)},
      {"Ctrl+PgUp", Ext(132)},
      {"Ctrl+PgDn", Ext(118)},
      {"Shift+Up", Ext(72)},
      {"Shift+F1", Ext(84)},
      {"Ctrl+F1", Ext(94)},
      {"Alt+F1", Ext(104)},
      {"Alt+F12", Ext(140)},
      {"Alt+Left", Ext(155)},
      {"Ctrl+Shift+Left", Ext(115)},
      {"Shift+Tab", Ext(15)},
      {"Alt+Q", Ext(16)},
      {"Alt+P", Ext(25)},
      {"Alt+A", Ext(30)},
      {"Alt+L", Ext(38)},
      {"Alt+Z", Ext(44)},
      {"Alt+M", Ext(50)},
      {"alt+m", Ext(50)},
      {"Alt+1", Ext(120)},
      {"Alt+0", Ext(129)},
      {"Alt+-", Ext(130)},
      {"Alt+=", Ext(131)},
      {"Alt++", Ext(131)},
      {"Alt+Enter", Ext(28)},
      {"Alt+Backspace", Ext(14)},
      {"Alt+Tab", Ext(165)},
      {"Alt+Esc", Ext(1)},
      {"Alt+[", Ext(26)},
      {"Alt+.", Ext(52)},
      {"Alt+Space", Key::Byte(' ')},
      {"Ctrl+2", Ext(3)},
      {"Esc", Key::Byte(27)},
      {"esc", Key::Byte(27)},
      {"Enter", Key::Byte(13)},
      {"Backspace", Key::Byte(8)},
      {"Ctrl+Backspace", Key::Byte(127)},
      {"Tab", Key::Byte(9)},
      {"Ctrl+C", Key::Byte(3)},
      {"Ctrl+c", Key::Byte(3)},
      {"Ctrl+[", Key::Byte(27)},
      {"Ctrl+6", Key::Byte(30)},
      {"a", Key::Byte('a')},
      {"A", Key::Byte('A')},
      {"Shift+a", Key::Byte('A')},
      {"Shift+1", Key::Byte('!')},
      {"+", Key::Byte('+')},
      {"\x84", Key::Byte(0x84)},
      {"Byte 0", Key::Byte(0)},
      {"Scan 42", Ext(42)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Key::Parse(c.name), c.key) << c.name;
  }
}

TEST(Key, NamesThatAreNoKey) {
  // F0 and F13 lie just outside the function keys and Byte 256 just above a byte. Ctrl+1 is well
  // formed, but no key code exists for it.
  for (const char* name : {"", "Up+", "Ctrl+", "F13", "F0", "Hyper+A", "Ctrl+1", "Alt+\x84",
                           "Alt+Byte 3", "Scan", "Byte 256", "ab", "Shift"}) {
    EXPECT_EQ(Key::Parse(name), std::nullopt) << name;
  }
}

// Every key text has a name, and the name reads back as the same key.
TEST(Key, EveryKeyTextHasANameThatReadsBack) {
  for (int code = 0; code < 256; ++code) {
    for (Key key : {Key::Byte(static_cast<uint8_t>(code)), Ext(code)}) {
      const std::string name = key.Name();
      EXPECT_FALSE(name.empty()) << code;
      // An empty result compares unequal to every key, so a name that does not parse fails here
      // without being dereferenced.
      EXPECT_EQ(Key::Parse(name), key) << name;
      const std::string text = key.IsExtended() ? std::string{'\0', static_cast<char>(code)}
                                                : std::string(1, static_cast<char>(code));
      EXPECT_EQ(key.Text(), text) << name;
    }
  }
  EXPECT_EQ(Key::Parse("Up")->Name(), "Up");
  // The scan code does not record Shift here, so the name made from 115 cannot mention it.
  EXPECT_EQ(Key::Parse("ctrl+shift+left")->Name(), "Ctrl+Left");
  EXPECT_EQ(Key::Parse("Alt+x")->Name(), "Alt+X");
  EXPECT_EQ(Key::Parse("Shift+F1")->Name(), "Shift+F1");
  EXPECT_EQ(Key::Byte(3).Name(), "Ctrl+C");
  EXPECT_EQ(Key::Byte(' ').Name(), "Space");
  // No key has an empty name, which Parse refuses, so it stays outside the round trip above.
  EXPECT_EQ(Key().Name(), "");
}

TEST(Key, TextsAreOneByteOrZeroAndTheScanCode) {
  EXPECT_EQ(Key::Byte('a').Text(), "a");
  // The length is given because the text begins with a zero byte; 0x48 is 72.
  EXPECT_EQ(Ext(72).Text(), std::string("\0\x48", 2));
  EXPECT_EQ(Key().Text(), "");
}

TEST(Key, ModifiersAddedToAKey) {
  const Key left = *Key::Parse("Left");
  EXPECT_EQ(left.With(kCtrl), Ext(115));
  EXPECT_EQ(left.With(kAlt), Ext(155));
  EXPECT_EQ(left.With(kShift), left);
  EXPECT_EQ(left.With(kCtrl | kAlt), Ext(115));  // Ctrl wins over Alt
  EXPECT_EQ(Ext(84).With(kAlt), Ext(104));       // Alt over Shift: Shift+F1 with Alt is Alt+F1
  // The character ! sits on the 1 key, so Alt gives the code of Alt+1.
  EXPECT_EQ(Key::Byte('!').With(kAlt), Ext(120));
  EXPECT_EQ(Key::Byte('1').With(kCtrl), Key());  // the PC has no code for it
  EXPECT_EQ(Key::Byte(0x84).With(kAlt), Key());
  // Without modifiers the key comes back as it is, even one that Alt turns into no key.
  EXPECT_EQ(Key::Byte(0x84).With(0), Key::Byte(0x84));
}

TEST(Key, FunctionKeysWithAnyModifier) {
  for (int code = 0; code < 256; ++code) {
    // 59 to 68 are F1 to F10. 84 to 113 are the same ten with Shift, Ctrl and Alt, starting at 84,
    // 94 and 104. 133 to 140 are F11 and F12, plain and then with each modifier.
    const bool function_key =
        (code >= 59 && code <= 68) || (code >= 84 && code <= 113) || (code >= 133 && code <= 140);
    EXPECT_EQ(Ext(code).IsFunctionKey(), function_key) << code;
    // The same number as a byte is a character: 59 is a semicolon, while scan code 59 is F1.
    EXPECT_FALSE(Key::Byte(static_cast<uint8_t>(code)).IsFunctionKey()) << code;
  }
}

}  // namespace
