#pragma once

// The tick rules every tone output shares. Once set going, the output takes the queue's first part
// at its next tick, holds each part for its ticks, follows it with the next one without a break,
// and falls idle when the queue runs empty. Tick() is called once per tick on the output's thread;
// Start() comes from the player's thread.

#include <atomic>
#include <cstdint>
#include <optional>

#include "sound/tone_part.h"

class ToneQueue;

// Where a sequencer stands, for another output to carry on from (a sound device that was lost
// hands its clock to the silent one).
struct SequencerPosition {
  std::optional<TonePart> current;
  uint32_t ticks_left = 0;
  bool going = false;
};

class ToneSequencer {
 public:
  explicit ToneSequencer(ToneQueue& queue) : queue_(queue) {}
  ToneSequencer(ToneQueue& queue, const SequencerPosition& from);

  // Player thread: sets an idle output going; does nothing to one already going.
  void Start();

  // Output thread. A new tick begins; returns true when a part starts with it.
  bool Tick();
  // The queue ran empty at the start of the current tick, and has been set going since: takes
  // the part in this same tick after all. For an output that decides its ticks ahead of the time
  // it sounds them, where a part the player appended in time can arrive after the look.
  bool TakeAgain();
  // Waits up to `timeout_ns` for a Start after the queue ran empty at the current tick, and takes
  // the part it set going; true when it came. For an output running ahead of the time it sounds.
  bool AwaitStartAndTake(int64_t timeout_ns);
  bool RanDry() const { return ran_dry_; }
  // The part sounding is in its last tick.
  bool InLastTick() const { return current_ && ticks_left_ == 1; }
  // The part sounding during the current tick, or null when nothing sounds.
  const TonePart* Current() const { return current_ ? &*current_ : nullptr; }
  // Nothing sounds and nobody has set the output going.
  bool Idle() const { return !current_ && !going_.load(); }
  SequencerPosition Where() const { return {current_, ticks_left_, going_.load()}; }

 private:
  bool TakeNext();

  ToneQueue& queue_;
  // Set by the player (Start), cleared by the output when the queue runs empty.
  std::atomic<bool> going_{false};
  std::atomic<uint32_t> starts_{0};  // player; counts Start calls, for the output to wait on
  std::optional<TonePart> current_;  // output thread only
  uint32_t ticks_left_ = 0;          // output thread only
  uint64_t next_tick_ = 0;           // output thread only: the number the next tick gets
  bool ran_dry_ = false;             // output thread only: this tick ended a part, found nothing
};
