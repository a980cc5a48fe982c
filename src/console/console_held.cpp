// Frames held until their sound is heard: the sound device plays a while after the program has
// sent a note, and a highlight drawn at the send would run ahead of what is heard.
#include "console/console.h"
#include "system/clock.h"

void Console::SetHeardClock(std::function<int64_t(uint64_t sample)> heard_at_ns) {
  heard_at_ns_ = std::move(heard_at_ns);
  held_.clear();
}

void Console::HoldFrame(uint64_t sample) {
  if (!heard_at_ns_) return;
  const Presented now = CurrentState();
  if (now == (held_.empty() ? presented_ : held_.back().state)) return;  // nothing new to hold
  if (held_.size() == kHeldFramesLimit) {
    PresentHeld(held_.front());
    held_.pop_front();
  }
  held_.push_back({sample, screen_, now});
  PresentDueHeldFrames();
}

std::optional<int64_t> Console::NextShowingNs() const {
  if (held_.empty()) return std::nullopt;
  return heard_at_ns_(held_.front().sample);
}

bool Console::PresentDueHeldFrames() {
  if (held_.empty()) return false;
  // Each moment is asked before the clock is read, as the waits ask it: a moment that moves on
  // with the clock (a sound not begun is heard no sooner than now) is then due here whenever a
  // wait found it due, and the wait cannot go on finding it due and not showing it.
  const auto due = [this](const HeldFrame& frame) {
    return heard_at_ns_(frame.sample) <= MonotonicNs();
  };
  // Of several frames due at once only the latest is worth a write.
  while (!held_.empty() && due(held_.front())) {
    if (held_.size() == 1 || !due(held_[1])) PresentHeld(held_.front());
    held_.pop_front();
  }
  return !held_.empty();
}

void Console::PresentHeld(const HeldFrame& frame) {
  force_present_ = false;
  presented_ = frame.state;
  terminal_.Present(frame.screen, frame.state.row, frame.state.column, frame.state.cursor_visible);
}

int Console::InputWaitMs() const {
  const std::optional<int64_t> at_ns = NextShowingNs();
  if (!at_ns) return -1;
  const int64_t left_ns = *at_ns - MonotonicNs();
  return left_ns <= 0 ? 0 : static_cast<int>((left_ns + 999999) / 1000000);
}
