#include "web/page_keys.h"

#include <gtest/gtest.h>

#include "console/key.h"

namespace {

using Kind = PageKey::Kind;

PageKey Pressed(std::string_view name) {
  return {Kind::Key, *Key::Parse(name), {}};
}

PageKey Typed(std::string_view byte) {
  return {Kind::Text, {}, std::string(byte)};
}

TEST(PageKeys, BrowserKeysGiveThePcKeyTexts) {
  struct Case {
    const char* key;
    const char* code;
    int modifiers;
    PageKey expected;
  };
  const Case cases[] = {
      {"a", "KeyA", 0, Typed("a")},
      {"A", "KeyA", kPageShift, Typed("A")},
      {"Enter", "Enter", 0, Pressed("Enter")},
      {"Enter", "NumpadEnter", 0, Pressed("Enter")},
      {"Escape", "Escape", 0, Pressed("Esc")},
      {"Backspace", "Backspace", 0, Pressed("Backspace")},
      {"Tab", "Tab", kPageShift, Pressed("Shift+Tab")},
      {"ArrowLeft", "ArrowLeft", kPageCtrl, Pressed("Ctrl+Left")},
      {"ArrowUp", "Numpad8", 0, Pressed("Up")},
      {"PageDown", "PageDown", 0, Pressed("PgDn")},
      {"Delete", "Delete", 0, Pressed("Del")},
      {"F1", "F1", 0, Pressed("F1")},
      {"F10", "F10", kPageAlt, Pressed("Alt+F10")},
      // Ctrl and Alt take the key's place on the US layout, whatever the layout types there.
      {"q", "KeyQ", kPageCtrl, Pressed("Ctrl+Q")},
      {"a", "KeyQ", kPageCtrl, Pressed("Ctrl+Q")},
      {"c", "KeyC", kPageCtrl, Pressed("Ctrl+C")},
      {"X", "KeyX", kPageAlt | kPageShift, Pressed("Alt+X")},
      {"\"", "Digit2", kPageCtrl | kPageShift, Pressed("Ctrl+2")},
      // Typed characters as code page 437 bytes, AltGr's as a layout gives them.
      {"\xC3\xA4", "Quote", 0, Typed("\x84")},
      {"\xC3\x96", "Semicolon", kPageShift, Typed("\x99")},
      {"@", "Digit2", kPageAltGraph | kPageCtrl | kPageAlt, Typed("@")},
      {"\xE2\x82\xAC", "KeyE", kPageAltGraph, {}},  // the euro sign: not in the code page
      {"Shift", "ShiftLeft", kPageShift, {Kind::Modifier, {}, {}}},
      {"Control", "ControlRight", kPageCtrl, {Kind::Modifier, {}, {}}},
      {"Alt", "AltLeft", kPageAlt, {Kind::Modifier, {}, {}}},
      // The browser's own: full screen, its tools, keys the PC had no code for.
      {"F11", "F11", 0, {}},
      {"F12", "F12", 0, {}},
      {"Meta", "MetaLeft", 0, {}},
      {"Dead", "BracketRight", 0, {}},
      {"Unidentified", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code + " " + std::to_string(c.modifiers));
    EXPECT_EQ(MeaningOfPageKey(c.key, c.code, c.modifiers), c.expected);
  }
}

// The browser's reload, find, print, address, history, tab and zoom keys reach the program never;
// the same positions with another modifier, and the control codes the program reads, still do.
TEST(PageKeys, TheBrowsersOwnKeysStayTheBrowsers) {
  struct Case {
    const char* key;
    const char* code;
    int modifiers;
  };
  const Case browsers[] = {
      {"F5", "F5", 0},
      {"F5", "F5", kPageCtrl},
      {"F5", "F5", kPageShift},
      {"F6", "F6", 0},
      {"F6", "F6", kPageShift},
      {"r", "KeyR", kPageCtrl},
      {"R", "KeyR", kPageCtrl | kPageShift},
      {"f", "KeyF", kPageCtrl},
      {"l", "KeyL", kPageCtrl},
      {"p", "KeyP", kPageCtrl},
      {"s", "KeyS", kPageCtrl},
      {"d", "KeyD", kPageCtrl},
      {"d", "KeyD", kPageAlt},
      {"ArrowLeft", "ArrowLeft", kPageAlt},
      {"ArrowRight", "ArrowRight", kPageAlt},
      {"-", "Minus", kPageCtrl},               // zoom out on a US layout
      {"+", "Minus", kPageCtrl},               // zoom in on a Finnish one
      {"-", "Slash", kPageCtrl},               // zoom out on a Finnish one
      {"=", "Equal", kPageCtrl},               // zoom in on a US layout
      {"+", "Equal", kPageCtrl | kPageShift},  // the same with Shift
      {"0", "Digit0", kPageCtrl},              // zoom back
      {"+", "NumpadAdd", kPageCtrl},
      {"Tab", "Tab", kPageCtrl},
      {"PageDown", "PageDown", kPageCtrl},
  };
  for (const Case& c : browsers) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code + " " + std::to_string(c.modifiers));
    EXPECT_EQ(MeaningOfPageKey(c.key, c.code, c.modifiers), PageKey{});
  }
  const std::pair<Case, const char*> programs[] = {
      {{"r", "KeyR", 0}, "r"},
      {{"R", "KeyR", kPageShift}, "R"},
      {{"h", "KeyH", kPageCtrl}, "Backspace"},
      {{"m", "KeyM", kPageCtrl}, "Enter"},
      {{"[", "BracketLeft", kPageCtrl}, "Esc"},
      {{"ArrowLeft", "ArrowLeft", kPageCtrl}, "Ctrl+Left"},
      {{"F4", "F4", 0}, "F4"},
      {{"r", "KeyR", kPageAlt}, "Alt+R"},
  };
  for (const auto& [c, name] : programs) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code + " " + std::to_string(c.modifiers));
    const PageKey meaning = MeaningOfPageKey(c.key, c.code, c.modifiers);
    if (meaning.kind == Kind::Text) {
      EXPECT_EQ(meaning, Typed(name));
    } else {
      EXPECT_EQ(meaning, Pressed(name));
    }
  }
}

}  // namespace
