#pragma once

// A tone output that renders through the real synthesis path on the calling thread, for tests
// and benchmarks: every wait of the player renders one tick of samples, and all samples are kept.
// Rendering starts at sample 0 with tick 0, so a part set going before any wait starts at tick 1,
// sample TickStartSample(1, rate).

#include <cstdint>
#include <vector>

#include "sound/tone_output.h"
#include "sound/tone_renderer.h"

class ToneQueue;

class RenderingToneOutput final : public ToneOutput {
 public:
  RenderingToneOutput(ToneQueue& queue, int sample_rate_hz) : renderer_(queue, sample_rate_hz) {}

  void Start() override { renderer_.Start(); }
  void WaitForProgress(uint32_t seen) override;

  void RenderTick();
  // Renders tick by tick until nothing sounds; SamplePosition() is then where the sound ended.
  void RunUntilIdle();
  uint64_t SamplePosition() const { return renderer_.SamplePosition(); }
  int SampleRateHz() const { return renderer_.SampleRateHz(); }
  const std::vector<int16_t>& Samples() const { return samples_; }

 private:
  ToneRenderer renderer_;
  std::vector<int16_t> samples_;
};
