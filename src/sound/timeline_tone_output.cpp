/*
 * Drives the sequencer one tick per wait and notes each part under the tick that took it, the
 * first tick being 1.
 */
#include "sound/timeline_tone_output.h"

void TimelineToneOutput::WaitForProgress(uint32_t) {
  Tick();
}

void TimelineToneOutput::RunUntilIdle() {
  while (!sequencer_.Idle()) Tick();
}

uint64_t TimelineToneOutput::EndTick() const {
  if (parts_.empty()) return 0;
  return parts_.back().start_tick + parts_.back().part.duration_ticks;
}

void TimelineToneOutput::Tick() {
  ++now_ticks_;
  if (sequencer_.Tick()) parts_.push_back({*sequencer_.Current(), now_ticks_});
}
