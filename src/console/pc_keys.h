#pragma once

// Key texts of the PC keyboard: code 0 and the scan code for the keys that have no character.

#include <string>

enum class ExtendedKey {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12
};

// The modifiers held with a key, as the bits xterm reports them (its parameter minus one).
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kMeta = 8;  // reported by some terminals for Alt

// Ctrl wins over Alt, Alt over Shift, as far as the PC gave the combination a code of its own;
// Shift with a cursor key is the key alone.
std::string ExtendedKeyText(ExtendedKey key, int modifiers = 0);

// Alt with a letter: 0 and the scan code of the letter's key; empty for anything but a letter.
std::string AltLetterKeyText(char letter);
