/*
 * Puts libvterm behind an interface that speaks of code page 437 text and PC colour numbers. Write
 * feeds program output to the library's parser, which updates its cells and, during the same call,
 * reports properties, bells and unhandled sequences to Callbacks, which keeps them in members.
 * Bytes for the program, whether answers to queries or keys encoded by Press, leave through
 * reply_. The readers ask the library for its present state on every call. Callers count rows and
 * columns from 1, libvterm from 0, so the readers convert at this border.
 */
#include "virtual_screen.h"

#include <vterm.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "console/key.h"
#include "terminal/ansi_colours.h"
#include "text/cp437.h"

namespace {

// The keys that send a sequence of their own rather than a character.
constexpr std::pair<std::string_view, VTermKey> kVTermKeys[] = {
    {"Esc", VTERM_KEY_ESCAPE},  {"Backspace", VTERM_KEY_BACKSPACE},
    {"Tab", VTERM_KEY_TAB},     {"Enter", VTERM_KEY_ENTER},
    {"Up", VTERM_KEY_UP},       {"Down", VTERM_KEY_DOWN},
    {"Left", VTERM_KEY_LEFT},   {"Right", VTERM_KEY_RIGHT},
    {"Home", VTERM_KEY_HOME},   {"End", VTERM_KEY_END},
    {"PgUp", VTERM_KEY_PAGEUP}, {"PgDn", VTERM_KEY_PAGEDOWN},
    {"Ins", VTERM_KEY_INS},     {"Del", VTERM_KEY_DEL},
};

// An empty result means that the key types a character, and Press then takes its other path.
std::optional<VTermKey> ToVTermKey(std::string_view name) {
  for (const auto& [known, key] : kVTermKeys) {
    if (known == name) return key;
  }
  // The length check keeps a plain "F" a letter, while "F10" gives function key 10.
  if (name.size() >= 2 && name[0] == 'F') {
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(std::stoi(std::string(name.substr(1)))));
  }
  return std::nullopt;
}

VTermModifier ToVTermModifier(int modifiers) {
  int mod = VTERM_MOD_NONE;
  if (modifiers & kShift) mod |= VTERM_MOD_SHIFT;
  if (modifiers & kAlt) mod |= VTERM_MOD_ALT;
  if (modifiers & kCtrl) mod |= VTERM_MOD_CTRL;
  return static_cast<VTermModifier>(mod);
}

// One of the 16 colours; a colour from the 256-colour cube or an RGB colour is taken as the
// nearest of them.
int AnsiIndex(VTerm* vterm, VTermColor colour) {
  // The first 16 palette entries are taken by number, whatever RGB value they stand for.
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) return colour.indexed.idx;
  VTermState* state = vterm_obtain_state(vterm);
  vterm_state_convert_color_to_rgb(state, &colour);
  // The smallest squared RGB distance wins, and the lower index on a tie. If entry 0 is pure
  // black, RGB (0, 0, 10) lies 100 away from it. The largest possible distance is 3 * 255 * 255 =
  // 195075, which an int holds easily.
  int best = 0;
  int best_distance = INT_MAX;
  for (int index = 0; index < 16; ++index) {
    VTermColor candidate;
    vterm_state_get_palette_color(state, index, &candidate);
    vterm_state_convert_color_to_rgb(state, &candidate);
    const int red = colour.rgb.red - candidate.rgb.red;
    const int green = colour.rgb.green - candidate.rgb.green;
    const int blue = colour.rgb.blue - candidate.rgb.blue;
    const int distance = red * red + green * green + blue * blue;
    if (distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

// Static functions that libvterm can call as plain C callbacks. `user` is the VirtualScreen
// registered in the constructor, so that object must stay at its address while the library is in
// use. A return value of 1 tells the library that the event was handled.
struct VirtualScreen::Callbacks {
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_screen_ = value->boolean != 0;
    if (prop == VTERM_PROP_TITLE) self->title_ = value->string ? value->string : "";
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<VirtualScreen*>(user)->bells_;
    return 1;
  }
  // Sequences libvterm leaves alone: the window size request and xterm's title stack.
  static int Csi(const char* leader, const long args[], int argcount, const char* intermed,
                 char command, void* user) {
    auto* self = static_cast<VirtualScreen*>(user);
    // A leader or intermediate byte makes it a different sequence with the same final letter, so
    // both must be absent.
    if (leader == nullptr && intermed == nullptr && command == 't' && argcount >= 1) {
      if (CSI_ARG(args[0]) == 22) {
        self->pushed_titles_.push_back(self->title_);
        return 1;
      }
      if (CSI_ARG(args[0]) == 23) {
        // A pop without a matching push leaves the title as it is, but the sequence still counts
        // as handled.
        if (!self->pushed_titles_.empty()) {
          self->title_ = self->pushed_titles_.back();
          self->pushed_titles_.pop_back();
        }
        return 1;
      }
    }
    if (leader == nullptr && intermed == nullptr && command == 't' && argcount >= 3 &&
        CSI_ARG(args[0]) == 8 && !CSI_ARG_IS_MISSING(args[1]) && !CSI_ARG_IS_MISSING(args[2])) {
      // The sequence names rows before columns, ScreenSize the other way round: CSI 8;50;80 t is
      // stored as {80, 50}. A request that leaves out either number is not noted.
      self->size_requests_.push_back(
          {static_cast<int>(CSI_ARG(args[2])), static_cast<int>(CSI_ARG(args[1]))});
      return 1;
    }
    return 0;
  }
  static void Output(const char* bytes, size_t length, void* user) {
    // The view points into the library's buffer, so reply_ has to use the bytes before it returns.
    static_cast<VirtualScreen*>(user)->reply_(std::string_view(bytes, length));
  }

  // libvterm keeps a pointer to this table and to the next one instead of copying them, so both
  // need static storage.
  static constexpr VTermScreenCallbacks kScreen = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = TermProp,
      .bell = Bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  static constexpr VTermParserCallbacks kFallbacks = {
      .text = nullptr,
      .control = nullptr,
      .escape = nullptr,
      .csi = Csi,
      .osc = nullptr,
      .dcs = nullptr,
      .resize = nullptr,
  };
};

VirtualScreen::VirtualScreen(ScreenSize size, std::function<void(std::string_view)> reply)
    : size_(size), reply_(std::move(reply)), vterm_(vterm_new(size.rows, size.columns)) {
  // The program writes UTF-8; without this the library would take each byte as a character of its
  // own.
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, Callbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &Callbacks::kScreen, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &Callbacks::kFallbacks, this);
  // Unless this is enabled, the library ignores a switch to the alternate screen, and TermProp
  // never hears of it.
  vterm_screen_enable_altscreen(screen_, 1);
  // The reset comes after the callbacks are set, so the starting properties it reports, such as
  // the visible cursor, reach the members.
  vterm_screen_reset(screen_, 1);
}

VirtualScreen::~VirtualScreen() {
  // This frees the screen and state layers too; screen_ is only borrowed from vterm_.
  vterm_free(vterm_);
}

// The parser keeps its state between calls, so the output may be cut anywhere, even inside an
// escape sequence or a UTF-8 character.
void VirtualScreen::Write(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VirtualScreen::Resize(ScreenSize size) {
  size_ = size;
  vterm_set_size(vterm_, size.rows, size.columns);
  vterm_screen_flush_damage(screen_);
}

std::string VirtualScreen::RowText(int row) const {
  std::string text;
  for (int column = 0; column < size_.columns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, {row - 1, column}, &cell);
    // Each cell gives exactly one byte, which keeps offsets equal to columns: an empty cell
    // becomes a blank, a character outside code page 437 a question mark. Combining marks after
    // the first code point are left out.
    const char32_t c = cell.chars[0];
    text += static_cast<char>(c == 0 ? ' ' : UnicodeToCp437(c).value_or('?'));
  }
  return text;
}

// Meant for reading, not for indexing: characters differ in byte length, and trailing blanks are
// dropped. A blank row gives an empty string, which Dump relies on.
std::string VirtualScreen::RowUtf8(int row) const {
  std::string text;
  for (int column = 0; column < size_.columns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, {row - 1, column}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide character
    AppendUtf8(text, cell.chars[0] == 0 ? U' ' : cell.chars[0]);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The result is a PC colour number, with 16 added when the cell blinks.
int VirtualScreen::ForegroundAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, {row - 1, column - 1}, &cell);
  const int blink = cell.attrs.blink ? 16 : 0;
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) return 7 + blink;
  int ansi = AnsiIndex(vterm_, cell.fg);
  // Bold stands for the bright half of the palette: bold with colour 1 becomes 9 before PcColour
  // translates it. A colour of 8 or above is bright already and must not leave the range of 16.
  if (cell.attrs.bold && ansi < 8) ansi += 8;
  return PcColour(ansi) + blink;
}

int VirtualScreen::BackgroundAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, {row - 1, column - 1}, &cell);
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return 0;
  return PcColour(AnsiIndex(vterm_, cell.bg));
}

int VirtualScreen::CursorRow() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int VirtualScreen::CursorColumn() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

// Looks at the pen, the attributes the next character would get, and not at any cell on the
// screen.
bool VirtualScreen::PenIsDefault() const {
  VTermState* state = vterm_obtain_state(vterm_);
  VTermValue value;
  for (VTermAttr flag : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE, VTERM_ATTR_ITALIC,
                         VTERM_ATTR_STRIKE}) {
    if (vterm_state_get_penattr(state, flag, &value) && value.boolean) return false;
  }
  // Underline is asked for separately because its value is a number for the style, not a yes or
  // no.
  if (vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value) && value.number != 0) {
    return false;
  }
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  // Tests for the default colour itself, not for its look: a pen explicitly set to the same shade
  // still counts as left on.
  if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  return VTERM_COLOR_IS_DEFAULT_BG(&value.color);
}

void VirtualScreen::Press(std::string_view key_names) {
  while (!key_names.empty()) {
    const std::string_view name = key_names.substr(0, key_names.find(' '));
    // Drops the name and the blank after it; min covers the last name, which has none. From "Up
    // Alt+1" the first round removes 3 characters, the second the remaining 5.
    key_names.remove_prefix(std::min(key_names.size(), name.size() + 1));
    const auto press = pc_keyboard::ParsePress(name);
    // Keys named before the unknown one have already been sent.
    if (!press) throw std::invalid_argument("no such key: " + std::string(name));
    if (const auto key = ToVTermKey(press->key.name)) {
      vterm_keyboard_key(vterm_, *key, ToVTermModifier(press->modifiers));
    } else {
      // A character key types its character, with Shift already in it.
      const Key typed = pc_keyboard::Pick(press->key, press->modifiers & kShift);
      // Pick has already applied Shift to the character, so it is taken out here; otherwise the
      // library could encode it a second time as a modifier.
      const int others = press->modifiers & ~kShift;
      vterm_keyboard_unichar(vterm_, Cp437ToUnicode(typed.Code()), ToVTermModifier(others));
    }
  }
}

std::string VirtualScreen::Dump() const {
  char heading[160];
  std::snprintf(heading, sizeof heading, "screen %d x %d, cursor at row %d column %d (%s)%s\n",
                size_.columns, size_.rows, CursorRow(), CursorColumn(),
                cursor_visible_ ? "visible" : "hidden",
                alternate_screen_ ? ", alternate screen" : "");
  std::string dump = heading;
  // Empty rows at the bottom are left out, so a blank screen gives only the heading.
  int last = size_.rows;
  while (last > 0 && RowUtf8(last).empty()) --last;
  for (int row = 1; row <= last; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    dump += number + RowUtf8(row) + "\n";
  }
  return dump;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string text;
  // Without the cast, bytes from 0x80 up would turn negative where char is signed. Byte 0x82, for
  // example, is é and comes out as the two bytes C3 A9.
  for (char c : cp437) AppendUtf8(text, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return text;
}
