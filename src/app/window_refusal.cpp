#include "app/window_refusal.h"

#include <string>

#include "text/cp437.h"

namespace {

constexpr std::string_view kAnyKey = "Paina mit\x84 tahansa n\x84pp\x84int\x84";

// One code point from the front of `text`, which it leaves after it; '?' for a byte that starts
// no whole UTF-8 sequence (a file name needs not be UTF-8), which is then skipped alone.
char32_t TakeCodePoint(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
  char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
  bool whole = length > 0 && text.size() >= static_cast<size_t>(length);
  for (int i = 1; whole && i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    whole = (next & 0xC0) == 0x80;
    code_point = code_point << 6 | (next & 0x3F);
  }
  if (!whole) {
    text.remove_prefix(1);
    return U'?';
  }
  text.remove_prefix(static_cast<size_t>(length));
  return code_point;
}

std::string HostTextToCp437(std::string_view text) {
  std::string cp437;
  while (!text.empty()) {
    const char32_t code_point = TakeCodePoint(text);
    // Control characters would draw as the PC's symbols.
    const std::optional<uint8_t> byte =
        code_point < 0x20 || code_point == 0x7F ? std::nullopt : UnicodeToCp437(code_point);
    cp437 += static_cast<char>(byte.value_or('?'));
  }
  return cp437;
}

}  // namespace

Framebuffer RefusalScreen(std::string_view line) {
  Framebuffer screen;
  const std::string text = HostTextToCp437(line);
  int row = 1;
  // The rows left below for the blank one and the hint bound the text; what does not fit is cut.
  for (size_t start = 0; start < text.size() && row <= kScreenRows - 2; start += kScreenColumns) {
    for (size_t i = start; i < text.size() && i < start + kScreenColumns; ++i) {
      screen.At(row, static_cast<int>(i - start) + 1).character = static_cast<uint8_t>(text[i]);
    }
    ++row;
  }
  ++row;
  for (size_t i = 0; i < kAnyKey.size(); ++i) {
    screen.At(row, static_cast<int>(i) + 1).character = static_cast<uint8_t>(kAnyKey[i]);
  }
  return screen;
}

void ShowRefusalUntilKey(Terminal& terminal, std::string_view line) {
  const Framebuffer screen = RefusalScreen(line);
  terminal.Present(screen, 1, 1, false);
  for (;;) {
    const InputEvent event = terminal.ReadEvent(-1);
    if (event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::Text) return;
    // A resize needs the picture again; a modifier alone is not yet a key.
    if (event.kind == InputEvent::Kind::Resize) terminal.Present(screen, 1, 1, false);
  }
}
