#include "web/page_keys.h"

#include <optional>

#include "text/cp437.h"

namespace {

using Kind = PageKey::Kind;

struct NamedKey {
  std::string_view dom_name;
  Key key;
};

// The keys that type no character, by the names the browser gives them. F11 and F12 are left to
// the browser: full screen and its tools.
constexpr NamedKey kNamedKeys[] = {
    {"ArrowUp", KeyNamed("Up")},     {"ArrowDown", KeyNamed("Down")},
    {"ArrowLeft", KeyNamed("Left")}, {"ArrowRight", KeyNamed("Right")},
    {"Home", KeyNamed("Home")},      {"End", KeyNamed("End")},
    {"PageUp", KeyNamed("PgUp")},    {"PageDown", KeyNamed("PgDn")},
    {"Insert", KeyNamed("Ins")},     {"Delete", KeyNamed("Del")},
    {"F1", KeyNamed("F1")},          {"F2", KeyNamed("F2")},
    {"F3", KeyNamed("F3")},          {"F4", KeyNamed("F4")},
    {"F5", KeyNamed("F5")},          {"F6", KeyNamed("F6")},
    {"F7", KeyNamed("F7")},          {"F8", KeyNamed("F8")},
    {"F9", KeyNamed("F9")},          {"F10", KeyNamed("F10")},
    {"Enter", KeyNamed("Enter")},    {"Backspace", KeyNamed("Backspace")},
    {"Escape", KeyNamed("Esc")},     {"Tab", KeyNamed("Tab")},
};

// The US layout's character of a key position, for Ctrl and Alt, which give the PC code of the
// key whatever character the user's layout puts on it.
struct PositionKey {
  std::string_view code;
  char character;
};

constexpr PositionKey kPunctuation[] = {
    {"Minus", '-'},      {"Equal", '='},     {"BracketLeft", '['}, {"BracketRight", ']'},
    {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},      {"Backquote", '`'},
    {"Comma", ','},      {"Period", '.'},    {"Slash", '/'},       {"Space", ' '},
};

// Letters and digits are computed from the code, "KeyQ" to 'q' and "Digit7" to '7'; the rest comes
// from the table. The size is tested first, so the indexing stays inside the text.
std::optional<char> CharacterAt(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  for (const PositionKey& entry : kPunctuation) {
    if (entry.code == code) return entry.character;
  }
  return std::nullopt;
}

// The one code point of `utf8`, or nothing when it holds more or less.
std::optional<char32_t> SingleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto lead = static_cast<uint8_t>(utf8[0]);
  const size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
  // A length of 0 means a continuation byte in the lead's place. The size test also turns away key
  // names such as "Dead" or "F11": their first byte announces one byte, but more follow.
  if (length == 0 || length != utf8.size()) return std::nullopt;
  // The mask strips the length marker from the lead byte. For C3 A4 the length is 2, the mask 0xFF
  // >> 3 = 0x1F, and 3 << 6 | 0x24 gives 0xE4.
  char32_t code_point = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    code_point = code_point << 6 | (static_cast<uint8_t>(utf8[i]) & 0x3F);
  }
  return code_point;
}

// The browsers' own keys that no state of the program gives a meaning: reload, find, print, the
// address bar, history, tabs, zoom (Ctrl+- on a US layout, Ctrl++ on a Finnish one, both the same
// key position). F6 moves the focus between the screen and the page's controls. The keys whose PC
// code the program reads (Ctrl+H is Backspace, Ctrl+M Enter, Ctrl+[ Esc, Ctrl+C the break, F1
// and the other function keys as the PC gives them) stay off this list.
constexpr Key kBrowserKeys[] = {
    KeyNamed("F5"),        KeyNamed("Shift+F5"), KeyNamed("Ctrl+F5"),   KeyNamed("F6"),
    KeyNamed("Shift+F6"),  KeyNamed("Ctrl+R"),   KeyNamed("Ctrl+F"),    KeyNamed("Ctrl+G"),
    KeyNamed("Ctrl+L"),    KeyNamed("Ctrl+P"),   KeyNamed("Ctrl+S"),    KeyNamed("Ctrl+D"),
    KeyNamed("Ctrl+O"),    KeyNamed("Ctrl+U"),   KeyNamed("Ctrl+K"),    KeyNamed("Ctrl+E"),
    KeyNamed("Ctrl+J"),    KeyNamed("Ctrl+-"),   KeyNamed("Ctrl+Tab"),  KeyNamed("Ctrl+PgUp"),
    KeyNamed("Ctrl+PgDn"), KeyNamed("Alt+Left"), KeyNamed("Alt+Right"), KeyNamed("Alt+Home"),
    KeyNamed("Alt+D"),     KeyNamed("Alt+E"),    KeyNamed("Alt+F"),
};

PageKey Press(Key key) {
  if (key.IsNone()) return {};
  for (const Key browser_key : kBrowserKeys) {
    if (key == browser_key) return {};
  }
  return {Kind::Key, key, {}};
}

}  // namespace

PageKey MeaningOfPageKey(std::string_view key, std::string_view code, int modifiers) {
  if (key == "Shift" || key == "Control" || key == "Alt") return {Kind::Modifier, {}, {}};
  const bool alt_graph = (modifiers & kPageAltGraph) != 0;
  // AltGr drops Shift as well as Ctrl and Alt, so a character typed with it passes by the position
  // branch below and arrives as text.
  const int pc_modifiers = alt_graph ? 0
                                     : ((modifiers & kPageShift) ? kShift : 0) |
                                           ((modifiers & kPageAlt) ? kAlt : 0) |
                                           ((modifiers & kPageCtrl) ? kCtrl : 0);
  for (const NamedKey& named : kNamedKeys) {
    if (named.dom_name == key) return Press(named.key.With(pc_modifiers));
  }
  const std::optional<char32_t> typed = SingleCodePoint(key);
  if (!typed) return {};
  if (pc_modifiers & (kCtrl | kAlt)) {
    const std::optional<char> character = CharacterAt(code);
    if (!character) return {};
    // Shift is taken out because the position already gives the unshifted character: Ctrl+Shift
    // with "KeyA" becomes Ctrl with 'a'.
    return Press(Key::Byte(static_cast<uint8_t>(*character)).With(pc_modifiers & ~kShift));
  }
  if (*typed < 0x20 || *typed == 0x7F) return {};
  const std::optional<uint8_t> byte = UnicodeToCp437(*typed);
  if (!byte) return {};
  return {Kind::Text, {}, std::string(1, static_cast<char>(*byte))};
}
