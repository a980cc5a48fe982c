#pragma once

// A tone output that only keeps time: the shared tick rules on a virtual clock that each wait of
// the player moves on by one tick, and every part noted with the tick it starts at. For writing
// a song's notes (MIDI) and for knowing a pass's length before it sounds.

#include <cstdint>
#include <vector>

#include "sound/tone_output.h"
#include "sound/tone_part.h"
#include "sound/tone_sequencer.h"

class ToneQueue;

struct TimedPart {
  TonePart part;
  uint64_t start_tick;
};

class TimelineToneOutput final : public ToneOutput {
 public:
  explicit TimelineToneOutput(ToneQueue& queue) : sequencer_(queue) {}

  void Start() override { sequencer_.Start(); }
  void WaitForProgress(uint32_t seen) override;

  // Moves on until nothing sounds.
  void RunUntilIdle();
  uint64_t NowTicks() const { return now_ticks_; }
  // Every part taken so far, oldest first.
  const std::vector<TimedPart>& Parts() const { return parts_; }
  // The tick at which the last part taken ends; 0 when none was.
  uint64_t EndTick() const;

 private:
  void Tick();

  ToneSequencer sequencer_;
  uint64_t now_ticks_ = 0;
  std::vector<TimedPart> parts_;
};
