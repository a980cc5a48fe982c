#pragma once

// Turns the bytes a terminal sends into the PC's keys: one byte for an ordinary key (Backspace 8,
// Enter 13, Esc 27), code 0 and a PC scan code for an extended key. Knows the terminal's own
// sequences (from terminfo) and the common xterm ones, so modified keys that terminfo entries
// leave out (Ctrl+Left is CSI 1;5D) still arrive. Esc before a key is Alt held with it, as
// terminals send Alt; Esc is the Esc key only when nothing follows within the escape delay.
// Unknown escape sequences are swallowed whole, and characters without a code page 437 byte,
// broken UTF-8 and Alt combinations the PC has no code for are dropped.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

struct KeySequence {
  std::string bytes;  // as the terminal sends it, starting with Esc
  Key key;
};

// The sequences a terminal description names for the keys the program knows. `lookup` gives
// the string of a terminfo capability, or null when the terminal has none.
std::vector<KeySequence> TerminfoKeys(const std::function<const char*(const char*)>& lookup);

struct KeyDecoderOptions {
  std::vector<KeySequence> terminal_keys;  // tried before the built-in xterm sequences
  bool utf8 = true;
  // Without UTF-8, the code page 437 byte of each byte 128-255 of the terminal's character set,
  // 0 where it has none.
  std::array<uint8_t, 128> high_bytes{};
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options);

  void Feed(std::string_view bytes);
  // The next key, or nothing when no more keys are complete.
  std::optional<Key> Next();
  // True while bytes are held that may be the start of a longer sequence (an Esc, part of a
  // character); the caller waits the escape delay for the rest, then calls Flush.
  bool Waiting() const { return !pending_.empty(); }
  // No more bytes came: what is held is taken as it stands (a lone Esc is the Esc key).
  void Flush() { flushing_ = true; }

 private:
  enum class Match { Found, Dropped, NeedMore };
  // Each reads the key at the start of `held` into `key` and its length in bytes into `length`.
  Match DecodeEscape(std::string_view held, Key& key, size_t& length) const;
  Match DecodeAlt(std::string_view held, Key& key, size_t& length) const;
  Match DecodeCharacter(std::string_view held, Key& key, size_t& length) const;

  KeyDecoderOptions options_;
  std::string pending_;
  bool flushing_ = false;
};
