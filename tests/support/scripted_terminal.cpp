/*
 * Plays the user and the screen for a test. AddKeys parses the script text into a queue of steps,
 * and ReadEvent takes them from the front, with pauses holding back the reads that may not wait.
 * Present and PresentSizeNotice keep what was shown last and count it, so a test can look at it
 * after the run.
 */
#include "scripted_terminal.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/key.h"

namespace {

constexpr long kEmptyReadLimit = 1'000'000;

[[noreturn]] void BadScript(std::string_view name) {
  throw std::invalid_argument("unknown key name in script: <" + std::string(name) + ">");
}

Key KeyOfName(std::string_view name) {
  // A plain "<" opens a name in a script, so the key itself has to be spelled out.
  if (name == "lt") return Key::Byte('<');
  const std::optional<Key> key = Key::Parse(name);
  if (!key) BadScript(name);
  return *key;
}

TerminalSize SizeNamed(std::string_view dimensions) {
  const std::size_t by = dimensions.find('x');
  if (by == std::string_view::npos) BadScript(dimensions);
  // For "40x20" the x is at 2, giving 40 columns and 20 rows. Text without leading digits makes
  // std::stoi throw.
  return {std::stoi(std::string(dimensions.substr(0, by))),
          std::stoi(std::string(dimensions.substr(by + 1)))};
}

}  // namespace

ScriptedTerminal::ScriptedTerminal(std::string_view keys, TerminalSize size) : size_(size) {
  AddKeys(keys);
}

void ScriptedTerminal::AddKeys(std::string_view keys) {
  using Kind = Step::Kind;
  using EventKind = InputEvent::Kind;
  // Each step filled in place: GCC 12 takes a braced Step holding a string for uninitialized.
  auto add = [this](Kind kind, EventKind event, Key key = {}, std::string text = {},
                    TerminalSize size = {}) {
    Step& step = script_.emplace_back();
    step.kind = kind;
    step.event.kind = event;
    step.event.key = key;
    step.event.text = std::move(text);
    step.size = size;
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '<') {
      add(Kind::Event, EventKind::Key, Key::Byte(static_cast<uint8_t>(keys[i])));
      continue;
    }
    const std::size_t close = keys.find('>', i);
    if (close == std::string_view::npos) BadScript(keys.substr(i));
    const std::string_view name = keys.substr(i + 1, close - i - 1);
    // The loop's own step then moves past the ">". The first ">" ends the name, so a <text:...>
    // cannot contain one.
    i = close;
    if (name == "wait") {
      add(Kind::Wait, EventKind::None);
    } else if (name == "shift") {
      add(Kind::Event, EventKind::ModifierPress);
    } else if (name.substr(0, 5) == "text:") {
      add(Kind::Event, EventKind::Text, {}, std::string(name.substr(5)));
    } else if (name.substr(0, 7) == "resize:") {
      add(Kind::Resize, EventKind::Resize, {}, {}, SizeNamed(name.substr(7)));
    } else {
      add(Kind::Event, EventKind::Key, KeyOfName(name));
    }
  }
}

std::string RowText(const Framebuffer& screen, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(screen.At(row, column).character);
  }
  // In a blank row nothing is found, and npos + 1 wraps to 0, which gives an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void ScriptedTerminal::Present(const Framebuffer& screen, int cursor_row, int cursor_column,
                               bool cursor_visible) {
  // Must run before the fields below are overwritten. The first frame counts even if it equals the
  // initial state, and so does any frame that replaces a size notice.
  if (present_count_ == 0 || showing_notice_ || screen != shown_ || cursor_row != cursor_row_ ||
      cursor_column != cursor_column_ || cursor_visible != cursor_visible_) {
    ++new_frame_count_;
  }
  shown_ = screen;
  cursor_row_ = cursor_row;
  cursor_column_ = cursor_column;
  cursor_visible_ = cursor_visible;
  showing_notice_ = false;
  ++present_count_;
}

void ScriptedTerminal::PresentSizeNotice(TerminalSize, TerminalSize found) {
  notice_found_ = found;
  showing_notice_ = true;
  ++size_notice_count_;
}

InputEvent ScriptedTerminal::NothingYet() {
  if (++empty_reads_ >= kEmptyReadLimit) throw ScriptEnd{};
  return {};
}

InputEvent ScriptedTerminal::ReadEvent(int timeout_ms) {
  // Pauses in a row are dropped together, so after this an event is at the front; a script that
  // ends in a pause throws.
  if (timeout_ms < 0) {
    while (!script_.empty() && script_.front().kind == Step::Kind::Wait) script_.pop_front();
    if (script_.empty()) throw ScriptEnd{};
  }
  if (script_.empty() || script_.front().kind == Step::Kind::Wait) return NothingYet();
  empty_reads_ = 0;
  Step step = std::move(script_.front());
  script_.pop_front();
  // The size changes as the event is read, not when it is scripted, so Size() agrees with the
  // events the program has seen.
  if (step.kind == Step::Kind::Resize) size_ = step.size;
  return step.event;
}
