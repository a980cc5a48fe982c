/*
 * Waits and idle runs both step through AdvanceTicks, which logs each part the sequencer takes.
 */
#include "manual_tone_output.h"

void ManualToneOutput::WaitForProgress(uint32_t) {
  AdvanceTicks(1);
}

void ManualToneOutput::AdvanceTicks(uint64_t ticks) {
  for (; ticks > 0; --ticks) {
    // Counted first, so a part taken on the first tick starts at 1.
    ++now_ticks_;
    if (sequencer_.Tick()) taken_.push_back({*sequencer_.Current(), now_ticks_});
  }
}

void ManualToneOutput::RunUntilIdle() {
  while (!sequencer_.Idle()) AdvanceTicks(1);
}
