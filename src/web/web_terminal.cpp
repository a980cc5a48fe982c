/*
 * Keeps the last presented screen and cursor, so that the picture can be drawn again without a new
 * Present when the blink phase turns or the bell's flash starts or ends. Press queues events while
 * ReadEvent sleeps, and ReadEvent hands them out in order of arrival. Until the first Present
 * nothing is drawn.
 */
#include "web/web_terminal.h"

#include <algorithm>
#include <cmath>

#include "web/page_bridge.h"

WebTerminal::WebTerminal(const ConsoleFont& font) : font_(font), blink_start_ms_(PageNowMs()) {}

void WebTerminal::Present(const Framebuffer& screen, int cursor_row, int cursor_column,
                          bool cursor_visible) {
  const TextCursor cursor{cursor_row, cursor_column, cursor_visible};
  // Without drawn_, a first screen equal to the default one would never reach the canvas.
  if (drawn_ && screen == screen_ && cursor.row == cursor_.row && cursor.column == cursor_.column &&
      cursor.visible == cursor_.visible) {
    return;
  }
  screen_ = screen;
  cursor_ = cursor;
  Draw();
}

// The page always holds 80 x 50 characters.
void WebTerminal::PresentSizeNotice(TerminalSize, TerminalSize) {}

void WebTerminal::Draw() {
  const auto elapsed_ms = static_cast<int64_t>(PageNowMs() - blink_start_ms_);
  // Remembered so that ReadEvent can tell when the canvas has fallen behind the blink clock.
  drawn_phase_ = BlinkPhaseAt(elapsed_ms);
  DrawPicture(screen_, font_, cursor_, drawn_phase_, picture_);
  if (flashing_) ReverseColours(picture_);
  rgba_.resize(picture_.size() * 4);
  for (size_t i = 0; i < picture_.size(); ++i) {
    // Red sits in bits 16-23, green in 8-15, blue in 0-7: 0xAA5500 becomes the bytes AA 55 00 FF.
    rgba_[i * 4] = static_cast<char>(picture_[i] >> 16);
    rgba_[i * 4 + 1] = static_cast<char>(picture_[i] >> 8);
    rgba_[i * 4 + 2] = static_cast<char>(picture_[i]);
    rgba_[i * 4 + 3] = static_cast<char>(0xFF);
  }
  DrawCanvas(reinterpret_cast<const uint8_t*>(rgba_.data()), kPictureWidth, kPictureHeight);
  drawn_ = true;
}

void WebTerminal::Beep() {
  flashing_ = true;
  // The flag stays set either way, so a Present during the flash also draws in reverse.
  if (drawn_) Draw();
  StartPageFlash(kBellFlashMs);
}

void WebTerminal::EndFlash() {
  flashing_ = false;
  if (drawn_) Draw();
}

void WebTerminal::SetTitle(std::string_view cp437_title) {
  SetPageTitle(cp437_title);
}

InputEvent WebTerminal::ReadEvent(int timeout_ms) {
  const double deadline_ms = PageNowMs() + timeout_ms;
  for (;;) {
    // Looked at before the deadline, so a timeout of 0 still returns an event already queued.
    if (!events_.empty()) {
      InputEvent event = std::move(events_.front());
      events_.pop_front();
      return event;
    }
    const double now_ms = PageNowMs();
    if (timeout_ms == 0 || (timeout_ms > 0 && now_ms >= deadline_ms)) return {};
    double wait_ms = timeout_ms < 0 ? -1 : deadline_ms - now_ms;
    if (drawn_ && ScreenBlinks(screen_, cursor_)) {
      const auto elapsed_ms = static_cast<int64_t>(now_ms - blink_start_ms_);
      if (BlinkPhaseAt(elapsed_ms) != drawn_phase_) {
        Draw();
        continue;
      }
      const double blink_ms = static_cast<double>(NextBlinkChange(elapsed_ms) - elapsed_ms);
      wait_ms = wait_ms < 0 ? blink_ms : std::min(wait_ms, blink_ms);
    }
    // Rounded up: 0.4 ms cut to 0 would spin the loop until the time came.
    SleepUntilWoken(wait_ms < 0 ? -1 : static_cast<int>(std::ceil(wait_ms)));
  }
}

bool WebTerminal::Press(const PageKey& key) {
  switch (key.kind) {
    case PageKey::Kind::Key:
      events_.push_back({InputEvent::Kind::Key, key.key, {}});
      return true;
    case PageKey::Kind::Text:
      events_.push_back({InputEvent::Kind::Text, {}, key.text});
      return true;
    case PageKey::Kind::Modifier:
      events_.push_back({InputEvent::Kind::ModifierPress, {}, {}});
      return true;
    case PageKey::Kind::Ignored:
      break;
  }
  return false;
}
