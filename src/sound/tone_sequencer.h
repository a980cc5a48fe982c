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

class ToneSequencer {
 public:
  explicit ToneSequencer(ToneQueue& queue) : queue_(queue) {}

  // Player thread: sets an idle output going; does nothing to one already going.
  void Start() { going_.store(true); }

  // Output thread. A new tick begins; returns true when a part starts with it.
  bool Tick();
  // The part sounding during the current tick, or null when nothing sounds.
  const TonePart* Current() const { return current_ ? &*current_ : nullptr; }
  // Nothing sounds and nobody has set the output going.
  bool Idle() const { return !current_ && !going_.load(); }

 private:
  bool TakeNext();

  ToneQueue& queue_;
  // Set by the player (Start), cleared by the output when the queue runs empty.
  std::atomic<bool> going_{false};
  std::optional<TonePart> current_;  // output thread only
  uint32_t ticks_left_ = 0;          // output thread only
};
