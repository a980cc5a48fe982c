#pragma once

// Takes timed parts from the ToneQueue on its own tick clock of 1193180 / 2048 Hz and sounds them.
// Implementations: SdlToneOutput (real sound), SilentToneOutput (a clock thread, no sound) and,
// for tests, ManualToneOutput (virtual time).

#include <cstdint>

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // Sets the output going if it is idle; it takes the queue's first part at its next tick.
  virtual void Start() = 0;
  // Returns once the output has moved on (a tick passed, a part was taken or finished) since the
  // queue's progress count read `seen`. ManualToneOutput advances its virtual time instead.
  virtual void WaitForProgress(uint32_t seen) = 0;
};
