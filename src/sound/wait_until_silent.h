#pragma once

// Waits, on the output's own progress rather than on a clock, until every part queued has been
// played to its end.

#include <cstdint>

#include "sound/tone_output.h"
#include "sound/tone_queue.h"

inline void WaitUntilSilent(ToneQueue& queue, ToneOutput& output) {
  for (;;) {
    const uint32_t seen = queue.Progress();
    if (queue.Empty() && queue.ReadCounters().ticks_left == 0) return;
    output.WaitForProgress(seen);
  }
}
