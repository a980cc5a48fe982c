/*
 * Renders the queue's sound one clock tick at a time, on whichever thread waits for progress or
 * runs it out.
 */
#include "sound/offline_tone_output.h"

OfflineToneOutput::OfflineToneOutput(ToneQueue& queue, int sample_rate_hz, Sink sink)
    : renderer_(queue, sample_rate_hz), sink_(std::move(sink)) {}

void OfflineToneOutput::WaitForProgress(uint32_t) {
  RenderTick();
}

void OfflineToneOutput::RunUntilIdle() {
  while (!renderer_.Idle()) RenderTick();
}

void OfflineToneOutput::RenderTick() {
  tick_samples_.resize(renderer_.SamplesToNextTick());
  renderer_.Render(tick_samples_.data(), tick_samples_.size());
  // The sink sees a buffer that the next tick overwrites.
  sink_(tick_samples_);
}
