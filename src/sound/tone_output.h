#pragma once

// Takes timed parts from the ToneQueue on its own tick clock of 1193180 / 2048 Hz and sounds them.
// Implementations: SdlToneOutput (real sound), SilentToneOutput (a clock thread, no sound) and,
// for tests, ManualToneOutput (virtual time).

#include <cstdint>
#include <optional>

#include "sound/tone_sequencer.h"

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // Sets the output going if it is idle; it takes the queue's first part at its next tick.
  virtual void Start() = 0;
  // Returns once the queue's progress count has moved on from `seen` (a part started or ended, or
  // the part now sounding reached its last tick). ManualToneOutput advances its virtual time by
  // one tick instead.
  virtual void WaitForProgress(uint32_t seen) = 0;
  // The same, but gives up after `timeout_ms` of real time and then returns false: for a caller
  // with something else to look after while a long note sounds. Outputs on virtual time have no
  // real time to run out and wait as WaitForProgress does.
  virtual bool WaitForProgressFor(uint32_t seen, int timeout_ms) {
    static_cast<void>(timeout_ms);
    WaitForProgress(seen);
    return true;
  }

  // For showing what goes with the sound when it is heard. A device plays its samples a while
  // after the tick clock has passed them (the clock runs ahead, the device holds what it was
  // handed); outputs whose clock is what is heard have no samples to tell and keep these answers.
  // Where tick `tick` of the clock begins among the device's samples.
  virtual std::optional<uint64_t> TickSample(uint64_t tick) const {
    static_cast<void>(tick);
    return std::nullopt;
  }
  // When the device plays `sample`, in monotonic nanoseconds. A sample not yet handed to the
  // device is always a moment still to come, however late the device runs.
  virtual int64_t HeardAtNs(uint64_t sample) const {
    static_cast<void>(sample);
    return 0;
  }

  // A device can be lost part way (it stops asking for samples). A lost output has let go of the
  // queue for good, and the caller carries on with a silent clock from ClockPosition(). Outputs
  // that cannot be lost keep these answers.
  virtual bool Lost() const { return false; }
  // Gives the output up if it has stalled, now that nothing waits on it; true when it is lost.
  virtual bool GiveUpIfStalled() { return Lost(); }
  // Where the tick clock stood when the output was lost.
  virtual SequencerPosition ClockPosition() const { return {}; }
};
