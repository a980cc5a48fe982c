#pragma once

// What a key press in the window means to the program: the PC key the terminal back end gives, a
// modifier pressed alone, or a character that arrives as text input instead (with the keyboard
// layout and compose keys applied).

#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "console/key.h"

struct KeyMeaning {
  enum class Kind {
    Key,         // `key` was pressed
    Text,        // a character: it comes as the following text input
    Modifier,    // Shift, Ctrl or Alt alone
    FullScreen,  // F11 alone switches full screen on and off
    Ignored,     // nothing the PC keyboard gave a code
  };
  Kind kind = Kind::Ignored;
  Key key;
  bool operator==(const KeyMeaning&) const = default;
};

// The modifiers held (SDL_Keymod bits) as the PC keyboard counts them: where Right Alt is AltGr
// it only chooses characters, and is no Alt.
uint16_t PcModifiers(uint16_t modifiers, bool right_alt_is_altgr);

// A key pressed with the modifiers (as PcModifiers gives them) held at the time.
KeyMeaning MeaningOfKey(SDL_Keycode key, uint16_t modifiers);

// Whether text input that comes with these modifiers is typed text: with Ctrl or Alt held the
// key was a combination (or nothing) instead.
bool TypesText(uint16_t modifiers);

// The code page 437 bytes of typed text; characters the code page lacks (and control characters)
// are dropped.
std::string TextInputBytes(std::string_view utf8);
