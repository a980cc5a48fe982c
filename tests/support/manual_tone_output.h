#pragma once

// A tone output on virtual time, for tests: nothing moves until the test (or a wait inside the
// player) advances the clock, so what was sounded, and when, is exact and repeatable.
//
//   ToneQueue queue;
//   ManualToneOutput output(queue);
//   MusicPlayer player(queue, output);
//   player.PlayMusicString("c 4");   // returns at once: the note waits for the next tick
//   output.RunUntilIdle();
//   output.Taken()                   // {Note 262 ticks 262 Hz at tick 1}, {Gap 37 ticks at 263}
//
// The clock starts at tick 0. Start() behaves as the real outputs do: the first part is taken at
// the next tick, parts follow each other without a break, and the output falls idle when the
// queue runs empty. Every wait of the player (foreground or queue full) advances one tick per
// WaitForProgress, so a PlayMusicString call returns with NowTicks() at the tick it would have
// returned at in real time.

#include <cstdint>
#include <vector>

#include "sound/tone_output.h"
#include "sound/tone_part.h"
#include "sound/tone_sequencer.h"

class ToneQueue;

struct TakenPart {
  TonePart part;
  uint64_t start_tick;  // the virtual tick at which it began to sound
  bool operator==(const TakenPart&) const = default;
};

class ManualToneOutput final : public ToneOutput {
 public:
  explicit ManualToneOutput(ToneQueue& queue) : sequencer_(queue) {}

  void Start() override { sequencer_.Start(); }
  // Advances the virtual clock by one tick.
  void WaitForProgress(uint32_t seen) override;

  void AdvanceTicks(uint64_t ticks);
  // Advances until nothing sounds and the output is not going (at once when already idle).
  void RunUntilIdle();
  uint64_t NowTicks() const { return now_ticks_; }
  bool Idle() const { return sequencer_.Idle(); }
  // The part sounding now, or null.
  const TonePart* Sounding() const { return sequencer_.Current(); }
  // Every part taken from the queue so far, oldest first.
  const std::vector<TakenPart>& Taken() const { return taken_; }
  void ClearTaken() { taken_.clear(); }

 private:
  ToneSequencer sequencer_;
  uint64_t now_ticks_ = 0;
  std::vector<TakenPart> taken_;
};
