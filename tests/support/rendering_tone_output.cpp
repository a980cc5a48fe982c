#include "rendering_tone_output.h"

void RenderingToneOutput::WaitForProgress(uint32_t) {
  RenderTick();
}

void RenderingToneOutput::RenderTick() {
  const size_t start = samples_.size();
  samples_.resize(start + renderer_.SamplesToNextTick());
  renderer_.Render(samples_.data() + start, samples_.size() - start);
}

void RenderingToneOutput::RunUntilIdle() {
  while (!renderer_.Idle()) RenderTick();
}
