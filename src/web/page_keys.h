#pragma once

// What a key event of the page means to the program: the PC key text (one byte, or code 0 and a
// scan code) through the one key table, a modifier pressed alone, or nothing for the program
// (the key then keeps its meaning in the browser).

#include <string>
#include <string_view>

// The modifier bits the page's script sends with a key; AltGr types characters as a layout
// gives them, it is no Ctrl+Alt.
inline constexpr int kPageShift = 1;
inline constexpr int kPageAlt = 2;
inline constexpr int kPageCtrl = 4;
inline constexpr int kPageAltGraph = 8;

struct PageKey {
  enum class Kind { Key, Modifier, Ignored };
  Kind kind = Kind::Ignored;
  std::string key;
  bool operator==(const PageKey&) const = default;
};

// `key` and `code` are the KeyboardEvent's fields of those names (`key` in UTF-8).
PageKey MeaningOfPageKey(std::string_view key, std::string_view code, int modifiers);
