/*
 * Each wait of the player renders more samples on the calling thread, so no second thread is
 * needed.
 */
#include "rendering_tone_output.h"

void RenderingToneOutput::WaitForProgress(uint32_t) {
  if (buffer_samples_ == 0) {
    RenderTick();
  } else {
    RenderBuffer();
  }
}

void RenderingToneOutput::RenderTick() {
  const size_t start = samples_.size();
  // Growing the vector may move its samples, so the old end is kept as an index, not a pointer.
  samples_.resize(start + renderer_.SamplesToNextTick());
  renderer_.Render(samples_.data() + start, samples_.size() - start);
}

void RenderingToneOutput::RenderBuffer() {
  const size_t start = samples_.size();
  samples_.resize(start + buffer_samples_);
  renderer_.Render(samples_.data() + start, buffer_samples_, buffer_samples_);
}

void RenderingToneOutput::RunUntilIdle() {
  while (!renderer_.Idle()) WaitForProgress(0);
}
