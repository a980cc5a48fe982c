#pragma once

// What a key event of the page means to the program: a PC key through the one key table, a typed
// character as its code page 437 byte, a modifier pressed alone, or nothing for the program (the
// key then keeps its meaning in the browser: its reload, find, zoom and history keys are never the
// program's).

#include <string>
#include <string_view>

#include "console/key.h"

// The modifier bits the page's script sends with a key; AltGr types characters as a layout
// gives them, it is no Ctrl+Alt.
inline constexpr int kPageShift = 1;
inline constexpr int kPageAlt = 2;
inline constexpr int kPageCtrl = 4;
inline constexpr int kPageAltGraph = 8;

struct PageKey {
  enum class Kind { Key, Text, Modifier, Ignored };
  Kind kind = Kind::Ignored;
  Key key;           // for Key
  std::string text;  // for Text: the character's byte
  bool operator==(const PageKey&) const = default;
};

// `key` and `code` are the KeyboardEvent's fields of those names (`key` in UTF-8).
PageKey MeaningOfPageKey(std::string_view key, std::string_view code, int modifiers);
