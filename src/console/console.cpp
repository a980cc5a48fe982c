// The console's start: the 80 x 50 screen, and the notice for a window too small to show it.
#include "console/console.h"

#include <chrono>

#include "text/basic_error.h"

namespace {

// How long a terminal gets to follow the request to grow before the notice is shown.
constexpr int kResizeGraceMs = 300;
constexpr Key kEscKey = KeyNamed("Esc");
constexpr Key kCtrlCKey = KeyNamed("Ctrl+C");

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::SetScreenSize(int columns, int rows) {
  if (columns != kScreenColumns || rows != kScreenRows) RaiseError(kIllegalFunctionCall);
  screen_size_set_ = true;
  if (!refused_size_ && !TerminalBigEnough()) {
    terminal_.RequestSize({kScreenColumns, kScreenRows});
    AwaitResize(kResizeGraceMs);
    if (!TerminalBigEnough()) ShowSizeNotice();
  }
  BlankRows(1, kScreenRows);
  row_ = 1;
  column_ = 1;
}

bool Console::TerminalBigEnough() {
  const TerminalSize size = terminal_.Size();
  return size.columns >= kScreenColumns && size.rows >= kScreenRows;
}

void Console::AwaitResize(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left_ms <= 0) return;
    const InputEvent event = terminal_.ReadEvent(static_cast<int>(left_ms));
    switch (event.kind) {
      case InputEvent::Kind::Key:
      case InputEvent::Kind::Text:
        QueueEventKeys(event);
        break;
      case InputEvent::Kind::Resize:
        force_present_ = true;
        return;
      case InputEvent::Kind::None:
        return;
      case InputEvent::Kind::ModifierPress:
        break;
    }
  }
}

void Console::ShowSizeNotice() {
  const TerminalSize needed{kScreenColumns, kScreenRows};
  terminal_.PresentSizeNotice(needed, terminal_.Size());
  for (;;) {
    const InputEvent event = terminal_.ReadEvent(-1);
    if (event.kind == InputEvent::Kind::Resize) {
      if (TerminalBigEnough()) break;
      terminal_.PresentSizeNotice(needed, terminal_.Size());
    } else if (event.kind == InputEvent::Kind::Key &&
               (event.key == kEscKey || event.key == kCtrlCKey)) {
      refused_size_ = terminal_.Size();
      force_present_ = true;
      RaiseError(kIllegalFunctionCall);
    } else {
      QueueEventKeys(event);  // typed on, for when the screen is back
    }
  }
  // The notice replaced everything the terminal showed; the next present redraws it all.
  force_present_ = true;
}
