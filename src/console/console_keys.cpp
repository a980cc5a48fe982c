// The key queue, the waits, and when the framebuffer goes to the terminal.
#include <algorithm>

#include "console/console.h"

// Compares and records in one call, so a change is reported only once per snapshot. Cells are
// compared only when the version moved, and a pass that rewrites the screen to the same content
// counts as unchanged.
bool Console::ChangedSince(Snapshot& snapshot) {
  // A pending wrap (column 81) is taken as column 80, so 80 and 81 compare equal.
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

Console::Presented Console::CurrentState() const {
  return {screen_version_, row_, std::min(column_, kScreenColumns), cursor_visible_};
}

void Console::PresentIfChanged() {
  // What was printed after a held frame waits behind it.
  if (PresentDueHeldFrames()) return;
  // Only the counter and the cursor: the terminal finds which cells differ, once.
  const Presented now = CurrentState();
  // After a resize the state can equal the last one presented, and only the flag gets the screen
  // written again.
  if (now == presented_ && !force_present_) return;
  force_present_ = false;
  presented_ = now;
  terminal_.Present(screen_, now.row, now.column, now.cursor_visible);
}

void Console::Present() {
  PresentIfChanged();
}

InputEvent::Kind Console::ReadOneEvent(int timeout_ms) {
  const InputEvent event = terminal_.ReadEvent(timeout_ms);
  switch (event.kind) {
    case InputEvent::Kind::Key:
    case InputEvent::Kind::Text:
      QueueEventKeys(event);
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

void Console::QueueEventKeys(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::Key) QueueKey(event.key);
  if (event.kind != InputEvent::Kind::Text) return;
  // Each byte takes its own place in the queue: 5000 bytes pasted into an empty queue keep the
  // first 4096 and refuse 904 with one beep.
  for (const char byte : event.text) QueueKey(Key::Byte(static_cast<uint8_t>(byte)));
}

void Console::QueueKey(Key key) {
  if (key.IsNone()) return;
  if (keys_.size() < kKeyQueueLimit) {
    keys_.push_back(key);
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

Key Console::TakeKey() {
  // The queue must not be empty here; each caller checks first.
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

Key Console::PollKey() {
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
    // A held frame coming due ends this wait with no key, and the next pass presents it. A key
    // that ends the wait stays queued for the next PollKey.
    const InputEvent::Kind kind = ReadOneEvent(InputWaitMs());
    if (kind == InputEvent::Kind::Key || kind == InputEvent::Kind::Text ||
        kind == InputEvent::Kind::ModifierPress) {
      return;
    }
  }
}

Key Console::WaitForKey() {
  DrainAvailable();
  PresentIfChanged();
  while (keys_.empty()) {
    ReadOneEvent(InputWaitMs());
    PresentIfChanged();
  }
  return TakeKey();
}

void Console::WaitWhileIdle() {
  // Kept apart from presented_, which PollKey has already brought up to date by now. The initial
  // snapshot has row 0, so the first call never blocks.
  const bool changed = ChangedSince(idle_check_);
  PresentIfChanged();
  if (changed || !keys_.empty()) return;
  // One event or a due frame ends the wait, so the caller must poll again.
  ReadOneEvent(InputWaitMs());
}

void Console::Beep() {
  terminal_.Beep();
}
