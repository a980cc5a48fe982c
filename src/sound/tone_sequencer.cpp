#include "sound/tone_sequencer.h"

#include "sound/tone_queue.h"
#include "system/futex.h"

ToneSequencer::ToneSequencer(ToneQueue& queue, const SequencerPosition& from)
    : queue_(queue), going_(from.going), current_(from.current), ticks_left_(from.ticks_left) {}

bool ToneSequencer::Tick() {
  ran_dry_ = false;
  queue_.SetClockTick(next_tick_++);
  if (current_) {
    if (ticks_left_ > 1) {
      queue_.CountDown(--ticks_left_);
      return false;
    }
    current_.reset();
    queue_.EndPart();
    ran_dry_ = !(going_.load() && TakeNext());
    return !ran_dry_;
  }
  return going_.load() && TakeNext();
}

void ToneSequencer::Start() {
  going_.store(true);
  starts_.fetch_add(1);
  FutexWakeAll(starts_);
}

bool ToneSequencer::AwaitStartAndTake(int64_t timeout_ns) {
  for (;;) {
    // Read before the look, so a Start in between is not slept through.
    const uint32_t seen = starts_.load();
    if (!ran_dry_) return false;
    if (TakeAgain()) return true;
    if (!FutexWait(starts_, seen, timeout_ns)) return false;
  }
}

bool ToneSequencer::TakeAgain() {
  if (!ran_dry_ || current_ || !going_.load()) return false;
  ran_dry_ = false;
  return TakeNext();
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
