#include "sound/tone_sequencer.h"

#include "sound/tone_queue.h"

bool ToneSequencer::Tick() {
  if (current_) {
    if (ticks_left_ > 1) {
      queue_.CountDown(--ticks_left_);
      return false;
    }
    current_.reset();
    queue_.EndPart();
  }
  return going_.load() && TakeNext();
}

bool ToneSequencer::TakeNext() {
  TonePart part;
  if (!queue_.Take(part)) {
    going_.store(false);
    // The player may have appended after the look above and seen the output still going, so it
    // did not set it going again: look once more now that the flag is down.
    if (queue_.Empty()) return false;
    going_.store(true);
    queue_.Take(part);
  }
  current_ = part;
  ticks_left_ = part.duration_ticks;
  return true;
}
