#include "terminal/key_decoder.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "console/pc_keys.h"
#include "text/cp437.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kBackspace = "\x08";
constexpr std::string_view kEnter = "\x0d";
constexpr std::string_view kShiftTab{"\0\x0f", 2};

using enum ExtendedKey;

struct CursorCapability {
  const char* stem;  // terminfo names the modified keys stem + a digit (xterm's extension)
  const char* plain;
  ExtendedKey key;
};

constexpr CursorCapability kCursorCapabilities[] = {
    {"kUP", "kcuu1", Up},     {"kDN", "kcud1", Down},    {"kLFT", "kcub1", Left},
    {"kRIT", "kcuf1", Right}, {"kHOM", "khome", Home},   {"kEND", "kend", End},
    {"kPRV", "kpp", PageUp},  {"kNXT", "knp", PageDown}, {"kIC", "kich1", Insert},
    {"kDC", "kdch1", Delete},
};

// The digit after the stem names the modifiers as xterm's parameter does; no digit is Shift.
constexpr std::pair<const char*, int> kModifierSuffixes[] = {
    {"", kShift}, {"3", kAlt},           {"4", kAlt | kShift},
    {"5", kCtrl}, {"6", kCtrl | kShift}, {"7", kCtrl | kAlt},
};

// kf13 onwards are F1-F12 again with Shift, Ctrl, Ctrl+Shift and Alt, in groups of twelve.
constexpr int kFunctionGroupModifiers[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt};

ExtendedKey FunctionKey(int index) {  // index 0 is F1
  return static_cast<ExtendedKey>(static_cast<int>(F1) + index);
}

template <typename Code, size_t N>
std::optional<ExtendedKey> Find(const std::pair<Code, ExtendedKey> (&table)[N], Code code) {
  for (const auto& [known, key] : table) {
    if (known == code) return key;
  }
  return std::nullopt;
}

// CSI number ~: the editing and function keys of vt220 (1 and 4 are Home and End on the Linux
// console, 7 and 8 on rxvt).
constexpr std::pair<long, ExtendedKey> kTildeKeys[] = {
    {1, Home},     {7, Home}, {2, Insert}, {3, Delete}, {4, End},  {8, End},  {5, PageUp},
    {6, PageDown}, {11, F1},  {12, F2},    {13, F3},    {14, F4},  {15, F5},  {17, F6},
    {18, F7},      {19, F8},  {20, F9},    {21, F10},   {23, F11}, {24, F12},
};

// What ends CSI number ~: rxvt marks Ctrl with '^', Shift with '$' and both with '@'.
constexpr std::pair<char, int> kTildeEndings[] = {
    {'~', 0}, {'^', kCtrl}, {'$', kShift}, {'@', kCtrl | kShift}};

// CSI or SS3 with a letter: the cursor keys, Home and End, and F1-F4.
constexpr std::pair<char, ExtendedKey> kLetterKeys[] = {
    {'A', Up},  {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home},
    {'F', End}, {'P', F1},   {'Q', F2},    {'R', F3},   {'S', F4},
};

// rxvt's Ctrl with the arrows: SS3 and a small letter.
constexpr std::pair<char, ExtendedKey> kRxvtCtrlKeys[] = {
    {'a', Up}, {'b', Down}, {'c', Right}, {'d', Left}};

// The keypad in application mode, and rxvt's Ctrl with the arrows.
std::optional<std::string> Ss3Key(char final_byte, int modifiers) {
  if (const auto key = Find(kLetterKeys, final_byte)) return ExtendedKeyText(*key, modifiers);
  if (const auto key = Find(kRxvtCtrlKeys, final_byte)) return ExtendedKeyText(*key, kCtrl);
  if (final_byte == 'M') return std::string{kEnter};
  if (final_byte == 'X') return "=";
  if (final_byte >= 'j' && final_byte <= 'y') {
    return std::string(1, "*+,-./0123456789"[final_byte - 'j']);
  }
  return std::nullopt;
}

// Parameters of a CSI sequence: numbers separated by ';', missing ones as -1. False when they
// are anything else (a private marker, sub-parameters): such sequences are no keys.
bool ParseParameters(std::string_view text, std::vector<long>& numbers) {
  long value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 100000) return false;
    } else if (c == ';') {
      numbers.push_back(value);
      value = -1;
    } else {
      return false;
    }
  }
  numbers.push_back(value);
  return true;
}

std::optional<std::string> CsiKey(std::string_view parameters, std::string_view intermediates,
                                  char final_byte) {
  std::vector<long> numbers;
  if (!intermediates.empty() || !ParseParameters(parameters, numbers)) return std::nullopt;
  const int modifiers = numbers.size() > 1 && numbers[1] > 1 ? static_cast<int>(numbers[1] - 1) : 0;
  if (final_byte == 'Z') return std::string{kShiftTab};
  if (const auto key = Find(kLetterKeys, final_byte)) return ExtendedKeyText(*key, modifiers);
  const auto* ending = std::find_if(std::begin(kTildeEndings), std::end(kTildeEndings),
                                    [&](const auto& known) { return known.first == final_byte; });
  if (ending == std::end(kTildeEndings)) return std::nullopt;
  if (const auto key = Find(kTildeKeys, numbers[0])) {
    return ExtendedKeyText(*key, modifiers | ending->second);
  }
  return std::nullopt;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of a valid UTF-8 sequence starting at `bytes`, 0 when it is broken, -1 when it may
// still be completed by more bytes.
int Utf8Length(std::string_view bytes, char32_t& code_point) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  int length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (i >= static_cast<int>(bytes.size())) return -1;
    const auto next = static_cast<uint8_t>(bytes[i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return length;
}

}  // namespace

std::vector<KeySequence> TerminfoKeys(const std::function<const char*(const char*)>& lookup) {
  std::vector<KeySequence> keys;
  const auto add = [&](const std::string& capability, std::string key) {
    const char* bytes = lookup(capability.c_str());
    // Single bytes (Backspace, Tab) are read as such; only escape sequences need the table.
    if (bytes != nullptr && bytes[0] == kEsc && bytes[1] != '\0') {
      keys.push_back({bytes, std::move(key)});
    }
  };
  for (const CursorCapability& capability : kCursorCapabilities) {
    add(capability.plain, ExtendedKeyText(capability.key));
    for (const auto& [suffix, modifiers] : kModifierSuffixes) {
      add(std::string(capability.stem) + suffix, ExtendedKeyText(capability.key, modifiers));
    }
  }
  for (int group = 0; group < 5; ++group) {
    for (int index = 0; index < 12; ++index) {
      add("kf" + std::to_string(group * 12 + index + 1),
          ExtendedKeyText(FunctionKey(index), kFunctionGroupModifiers[group]));
    }
  }
  add("kent", std::string{kEnter});
  add("kcbt", std::string{kShiftTab});
  return keys;
}

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(std::move(options)) {}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  flushing_ = false;  // what is held may be completed by these
}

std::optional<std::string> KeyDecoder::Next() {
  while (!pending_.empty()) {
    std::string key;
    size_t length = 0;
    const Match match =
        pending_[0] == kEsc ? DecodeEscape(key, length) : DecodeCharacter(key, length);
    if (match == Match::NeedMore) return std::nullopt;
    pending_.erase(0, length);
    if (match == Match::Key) return key;
  }
  flushing_ = false;
  return std::nullopt;
}

KeyDecoder::Match KeyDecoder::DecodeEscape(std::string& key, size_t& length) const {
  const std::string_view held = pending_;
  // The terminal's own sequences first, the longest that matches; wait while a longer one may.
  const KeySequence* best = nullptr;
  bool longer_possible = false;
  for (const KeySequence& sequence : options_.terminal_keys) {
    if (held.starts_with(sequence.bytes)) {
      if (best == nullptr || sequence.bytes.size() > best->bytes.size()) best = &sequence;
    } else if (std::string_view(sequence.bytes).starts_with(held)) {
      longer_possible = true;
    }
  }
  if (longer_possible && !flushing_) return Match::NeedMore;
  if (best != nullptr) {
    key = best->key;
    length = best->bytes.size();
    return Match::Key;
  }

  const auto esc_alone = [&] {
    key = "\x1b";
    length = 1;
    return Match::Key;
  };
  const auto incomplete = [&] {
    if (!flushing_) return Match::NeedMore;
    length = held.size();  // the rest of a sequence that never came
    return Match::Dropped;
  };
  const auto decoded = [&](std::optional<std::string> found, size_t size) {
    length = size;
    if (!found) return Match::Dropped;
    key = std::move(*found);
    return Match::Key;
  };

  if (held.size() < 2) return flushing_ ? esc_alone() : Match::NeedMore;
  const char second = held[1];
  if (second == '[') {
    if (held.size() > 2 && held[2] == '[') {  // the Linux console's F1-F5
      if (held.size() < 4) return incomplete();
      const bool known = held[3] >= 'A' && held[3] <= 'E';
      return decoded(
          known ? std::optional{ExtendedKeyText(FunctionKey(held[3] - 'A'))} : std::nullopt, 4);
    }
    size_t at = 2;
    while (at < held.size() && held[at] >= 0x30 && held[at] <= 0x3F) ++at;
    const size_t intermediates_at = at;
    while (at < held.size() && held[at] >= 0x20 && held[at] <= 0x2F) ++at;
    if (at == held.size()) return incomplete();
    const char final_byte = held[at];
    if (final_byte < 0x40 || final_byte > 0x7E) {  // broken off by something else
      length = at;
      return Match::Dropped;
    }
    return decoded(CsiKey(held.substr(2, intermediates_at - 2),
                          held.substr(intermediates_at, at - intermediates_at), final_byte),
                   at + 1);
  }
  if (second == 'O') {
    if (held.size() < 3) {
      if (!flushing_) return Match::NeedMore;
      key = AltLetterKeyText('O');
      length = 2;
      return Match::Key;
    }
    // Some terminals put a modifier digit between O and the key.
    if (held[2] >= '2' && held[2] <= '8') {
      if (held.size() < 4) return incomplete();
      return decoded(Ss3Key(held[3], held[2] - '1'), 4);
    }
    return decoded(Ss3Key(held[2], 0), 3);
  }
  if (IsLetter(second)) {
    key = AltLetterKeyText(second);
    length = 2;
    return Match::Key;
  }
  return esc_alone();
}

KeyDecoder::Match KeyDecoder::DecodeCharacter(std::string& key, size_t& length) const {
  const auto byte = static_cast<uint8_t>(pending_[0]);
  length = 1;
  if (byte == 0x7F || byte == 0x08) {
    key = kBackspace;
    return Match::Key;
  }
  if (byte == '\n') {
    key = kEnter;
    return Match::Key;
  }
  if (byte < 0x80) {
    key = std::string(1, static_cast<char>(byte));
    return Match::Key;
  }
  std::optional<uint8_t> cp437;
  if (options_.utf8) {
    char32_t code_point = 0;
    const int size = Utf8Length(pending_, code_point);
    if (size < 0) {
      if (!flushing_) return Match::NeedMore;
      length = pending_.size();
      return Match::Dropped;
    }
    if (size == 0) return Match::Dropped;  // resynchronise at the next byte
    length = static_cast<size_t>(size);
    cp437 = UnicodeToCp437(code_point);
  } else if (const uint8_t mapped = options_.high_bytes[byte - 0x80]; mapped != 0) {
    cp437 = mapped;
  }
  if (!cp437) return Match::Dropped;
  key = std::string(1, static_cast<char>(*cp437));
  return Match::Key;
}
