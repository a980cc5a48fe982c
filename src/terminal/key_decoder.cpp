#include "terminal/key_decoder.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "text/cp437.h"

namespace {

constexpr char kEscByte = '\x1b';
constexpr Key kEsc = KeyNamed("Esc");
constexpr Key kBackspace = KeyNamed("Backspace");
constexpr Key kEnter = KeyNamed("Enter");
constexpr Key kShiftTab = KeyNamed("Shift+Tab");
constexpr Key kUp = KeyNamed("Up");
constexpr Key kDown = KeyNamed("Down");
constexpr Key kLeft = KeyNamed("Left");
constexpr Key kRight = KeyNamed("Right");
constexpr Key kHome = KeyNamed("Home");
constexpr Key kEnd = KeyNamed("End");
constexpr Key kPageUp = KeyNamed("PgUp");
constexpr Key kPageDown = KeyNamed("PgDn");
constexpr Key kInsert = KeyNamed("Ins");
constexpr Key kDelete = KeyNamed("Del");
constexpr Key kFunctionKeys[] = {
    KeyNamed("F1"), KeyNamed("F2"),  KeyNamed("F3"),  KeyNamed("F4"),
    KeyNamed("F5"), KeyNamed("F6"),  KeyNamed("F7"),  KeyNamed("F8"),
    KeyNamed("F9"), KeyNamed("F10"), KeyNamed("F11"), KeyNamed("F12"),
};

// xterm's modifier bits are the program's, and Meta, which some terminals report for Alt.
constexpr int kMeta = 8;

Key WithModifiers(Key key, int xterm_modifiers) {
  const int modifiers = xterm_modifiers & (kShift | kAlt | kCtrl);
  return key.With((xterm_modifiers & kMeta) ? modifiers | kAlt : modifiers);
}

struct CursorCapability {
  const char* stem;  // terminfo names the modified keys stem + a digit (xterm's extension)
  const char* plain;
  Key key;
};

constexpr CursorCapability kCursorCapabilities[] = {
    {"kUP", "kcuu1", kUp},     {"kDN", "kcud1", kDown},    {"kLFT", "kcub1", kLeft},
    {"kRIT", "kcuf1", kRight}, {"kHOM", "khome", kHome},   {"kEND", "kend", kEnd},
    {"kPRV", "kpp", kPageUp},  {"kNXT", "knp", kPageDown}, {"kIC", "kich1", kInsert},
    {"kDC", "kdch1", kDelete},
};

// The digit after the stem names the modifiers as xterm's parameter does; no digit is Shift.
constexpr std::pair<const char*, int> kModifierSuffixes[] = {
    {"", kShift}, {"3", kAlt},           {"4", kAlt | kShift},
    {"5", kCtrl}, {"6", kCtrl | kShift}, {"7", kCtrl | kAlt},
};

// kf13 onwards are F1-F12 again with Shift, Ctrl, Ctrl+Shift and Alt, in groups of twelve.
constexpr int kFunctionGroupModifiers[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt};

template <typename Code, size_t N>
std::optional<Key> Find(const std::pair<Code, Key> (&table)[N], Code code) {
  for (const auto& [known, key] : table) {
    if (known == code) return key;
  }
  return std::nullopt;
}

// CSI number ~: the editing and function keys of vt220 (1 and 4 are Home and End on the Linux
// console, 7 and 8 on rxvt).
constexpr std::pair<long, Key> kTildeKeys[] = {
    {1, kHome},
    {7, kHome},
    {2, kInsert},
    {3, kDelete},
    {4, kEnd},
    {8, kEnd},
    {5, kPageUp},
    {6, kPageDown},
    {11, kFunctionKeys[0]},
    {12, kFunctionKeys[1]},
    {13, kFunctionKeys[2]},
    {14, kFunctionKeys[3]},
    {15, kFunctionKeys[4]},
    {17, kFunctionKeys[5]},
    {18, kFunctionKeys[6]},
    {19, kFunctionKeys[7]},
    {20, kFunctionKeys[8]},
    {21, kFunctionKeys[9]},
    {23, kFunctionKeys[10]},
    {24, kFunctionKeys[11]},
};

// What ends CSI number ~: rxvt marks Ctrl with '^', Shift with '$' and both with '@'.
constexpr std::pair<char, int> kTildeEndings[] = {
    {'~', 0}, {'^', kCtrl}, {'$', kShift}, {'@', kCtrl | kShift}};

// CSI or SS3 with a letter: the cursor keys, Home and End, and F1-F4.
constexpr std::pair<char, Key> kLetterKeys[] = {
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'P', kFunctionKeys[0]},
    {'Q', kFunctionKeys[1]},
    {'R', kFunctionKeys[2]},
    {'S', kFunctionKeys[3]},
};

// rxvt's Ctrl with the arrows: SS3 and a small letter.
constexpr std::pair<char, Key> kRxvtCtrlKeys[] = {
    {'a', kUp}, {'b', kDown}, {'c', kRight}, {'d', kLeft}};

// The keypad in application mode, and rxvt's Ctrl with the arrows.
std::optional<Key> Ss3Key(char final_byte, int modifiers) {
  if (const auto key = Find(kLetterKeys, final_byte)) return WithModifiers(*key, modifiers);
  if (const auto key = Find(kRxvtCtrlKeys, final_byte)) return key->With(kCtrl);
  if (final_byte == 'M') return kEnter;
  if (final_byte == 'X') return Key::Byte('=');
  if (final_byte >= 'j' && final_byte <= 'y') {
    return Key::Byte(static_cast<uint8_t>("*+,-./0123456789"[final_byte - 'j']));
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

std::optional<Key> CsiKey(std::string_view parameters, std::string_view intermediates,
                          char final_byte) {
  std::vector<long> numbers;
  if (!intermediates.empty() || !ParseParameters(parameters, numbers)) return std::nullopt;
  const int modifiers = numbers.size() > 1 && numbers[1] > 1 ? static_cast<int>(numbers[1] - 1) : 0;
  if (final_byte == 'Z') return kShiftTab;
  if (const auto key = Find(kLetterKeys, final_byte)) return WithModifiers(*key, modifiers);
  const auto* ending = std::find_if(std::begin(kTildeEndings), std::end(kTildeEndings),
                                    [&](const auto& known) { return known.first == final_byte; });
  if (ending == std::end(kTildeEndings)) return std::nullopt;
  if (const auto key = Find(kTildeKeys, numbers[0])) {
    return WithModifiers(*key, modifiers | ending->second);
  }
  return std::nullopt;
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
  const auto add = [&](const std::string& capability, Key key) {
    const char* bytes = lookup(capability.c_str());
    // Single bytes (Backspace, Tab) are read as such; only escape sequences need the table.
    if (bytes != nullptr && bytes[0] == kEscByte && bytes[1] != '\0') keys.push_back({bytes, key});
  };
  for (const CursorCapability& capability : kCursorCapabilities) {
    add(capability.plain, capability.key);
    for (const auto& [suffix, modifiers] : kModifierSuffixes) {
      add(std::string(capability.stem) + suffix, capability.key.With(modifiers));
    }
  }
  for (int group = 0; group < 5; ++group) {
    for (int index = 0; index < 12; ++index) {
      add("kf" + std::to_string(group * 12 + index + 1),
          kFunctionKeys[index].With(kFunctionGroupModifiers[group]));
    }
  }
  add("kent", kEnter);
  add("kcbt", kShiftTab);
  return keys;
}

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(std::move(options)) {}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  flushing_ = false;  // what is held may be completed by these
}

std::optional<Key> KeyDecoder::Next() {
  while (!pending_.empty()) {
    Key key;
    size_t length = 0;
    const Match match = pending_[0] == kEscByte ? DecodeEscape(pending_, key, length)
                                                : DecodeCharacter(pending_, key, length);
    if (match == Match::NeedMore) return std::nullopt;
    pending_.erase(0, length);
    if (match == Match::Found) return key;
  }
  flushing_ = false;
  return std::nullopt;
}

KeyDecoder::Match KeyDecoder::DecodeEscape(std::string_view held, Key& key, size_t& length) const {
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
    return Match::Found;
  }

  const auto incomplete = [&] {
    if (!flushing_) return Match::NeedMore;
    length = held.size();  // the rest of a sequence that never came
    return Match::Dropped;
  };
  const auto decoded = [&](std::optional<Key> found, size_t size) {
    length = size;
    if (!found) return Match::Dropped;
    key = *found;
    return Match::Found;
  };

  if (held.size() < 2) {
    if (!flushing_) return Match::NeedMore;
    key = kEsc;
    length = 1;
    return Match::Found;
  }
  const char second = held[1];
  // Esc [ and Esc O alone are Alt+[ and Alt+O; with more they start a sequence.
  if ((second == '[' || second == 'O') && held.size() < 3) {
    return flushing_ ? DecodeAlt(held, key, length) : Match::NeedMore;
  }
  if (second == '[') {
    if (held[2] == '[') {  // the Linux console's F1-F5
      if (held.size() < 4) return incomplete();
      const bool known = held[3] >= 'A' && held[3] <= 'E';
      return decoded(known ? std::optional{kFunctionKeys[held[3] - 'A']} : std::nullopt, 4);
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
    // Some terminals put a modifier digit between O and the key.
    if (held[2] >= '2' && held[2] <= '8') {
      if (held.size() < 4) return incomplete();
      return decoded(Ss3Key(held[3], held[2] - '1'), 4);
    }
    return decoded(Ss3Key(held[2], 0), 3);
  }
  return DecodeAlt(held, key, length);
}

// Esc and a key: the PC's Alt with that key, or nothing where the PC has no such combination.
KeyDecoder::Match KeyDecoder::DecodeAlt(std::string_view held, Key& key, size_t& length) const {
  const std::string_view rest = held.substr(1);
  Key pressed;
  size_t pressed_length = 0;
  Match match = Match::Found;
  if (rest[0] != kEscByte) {
    match = DecodeCharacter(rest, pressed, pressed_length);
  } else if (rest.size() > 1 && rest[1] != kEscByte) {
    match = DecodeEscape(rest, pressed, pressed_length);  // a key that sends a sequence
  } else if (rest.size() == 1 && !flushing_) {
    return Match::NeedMore;
  } else {
    pressed = kEsc;  // a third Esc starts the next key
    pressed_length = 1;
  }
  if (match == Match::NeedMore) return match;
  length = 1 + pressed_length;
  if (match == Match::Dropped) return match;
  key = pressed.With(kAlt);
  return key.IsNone() ? Match::Dropped : Match::Found;
}

KeyDecoder::Match KeyDecoder::DecodeCharacter(std::string_view held, Key& key,
                                              size_t& length) const {
  const auto byte = static_cast<uint8_t>(held[0]);
  length = 1;
  if (byte == 0x7F || byte == 0x08) {
    key = kBackspace;
    return Match::Found;
  }
  if (byte == '\n') {
    key = kEnter;
    return Match::Found;
  }
  if (byte < 0x80) {
    key = Key::Byte(byte);
    return Match::Found;
  }
  std::optional<uint8_t> cp437;
  if (options_.utf8) {
    char32_t code_point = 0;
    const int size = Utf8Length(held, code_point);
    if (size < 0) {
      if (!flushing_) return Match::NeedMore;
      length = held.size();
      return Match::Dropped;
    }
    if (size == 0) return Match::Dropped;  // resynchronise at the next byte
    length = static_cast<size_t>(size);
    cp437 = UnicodeToCp437(code_point);
  } else if (const uint8_t mapped = options_.high_bytes[byte - 0x80]; mapped != 0) {
    cp437 = mapped;
  }
  if (!cp437) return Match::Dropped;
  key = Key::Byte(*cp437);
  return Match::Found;
}
