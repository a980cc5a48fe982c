// The key queue, the waits, and when the framebuffer goes to the terminal.
#include <algorithm>
#include <utility>

#include "console/console.h"

bool Console::ChangedSince(Snapshot& snapshot) {
  const int column = std::min(column_, kScreenColumns);
  bool changed = snapshot.row != row_ || snapshot.column != column ||
                 snapshot.cursor_visible != cursor_visible_;
  if (snapshot.version != screen_version_) {
    changed = changed || snapshot.screen != screen_;
    snapshot.screen = screen_;
    snapshot.version = screen_version_;
  }
  snapshot.row = row_;
  snapshot.column = column;
  snapshot.cursor_visible = cursor_visible_;
  return changed;
}

void Console::PresentIfChanged() {
  // Only the counter and the cursor: the terminal finds which cells differ, once.
  const Presented now{screen_version_, row_, std::min(column_, kScreenColumns), cursor_visible_};
  if (now == presented_ && !force_present_) return;
  force_present_ = false;
  presented_ = now;
  terminal_.Present(screen_, now.row, now.column, now.cursor_visible);
}

void Console::Present() {
  PresentIfChanged();
}

InputEvent::Kind Console::ReadOneEvent(int timeout_ms) {
  InputEvent event = terminal_.ReadEvent(timeout_ms);
  switch (event.kind) {
    case InputEvent::Kind::Key:
      QueueKey(std::move(event.key));
      break;
    case InputEvent::Kind::Resize:
      force_present_ = true;
      if (screen_size_set_ && !refused_size_ && !TerminalBigEnough()) ShowSizeNotice();
      break;
    case InputEvent::Kind::None:
    case InputEvent::Kind::ModifierPress:
      break;
  }
  return event.kind;
}

void Console::QueueKey(std::string key) {
  if (keys_.size() < kKeyQueueLimit) {
    keys_.push_back(std::move(key));
    refusing_keys_ = false;
    return;
  }
  if (!refusing_keys_) terminal_.Beep();
  refusing_keys_ = true;
}

void Console::DrainAvailable() {
  while (ReadOneEvent(0) != InputEvent::Kind::None) {
  }
}

std::string Console::TakeKey() {
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::string Console::PollKey() {
  DrainAvailable();
  PresentIfChanged();
  if (keys_.empty()) return {};
  return TakeKey();
}

void Console::WaitKeyPress() {
  // What is typed already is waiting, not a new press.
  DrainAvailable();
  for (;;) {
    PresentIfChanged();
    const InputEvent::Kind kind = ReadOneEvent(-1);
    if (kind == InputEvent::Kind::Key || kind == InputEvent::Kind::ModifierPress) return;
  }
}

std::string Console::WaitForKey() {
  DrainAvailable();
  PresentIfChanged();
  while (keys_.empty()) {
    ReadOneEvent(-1);
    PresentIfChanged();
  }
  return TakeKey();
}

void Console::WaitWhileIdle() {
  const bool changed = ChangedSince(idle_check_);
  PresentIfChanged();
  if (changed || !keys_.empty()) return;
  ReadOneEvent(-1);
}

void Console::Beep() {
  terminal_.Beep();
}
