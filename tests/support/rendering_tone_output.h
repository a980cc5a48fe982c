#pragma once

// A tone output that renders through the real synthesis path on the calling thread, for tests
// and benchmarks: every wait of the player renders one tick of samples, or, given a buffer size,
// one buffer the way a sound card's callback does (the tick clock running a buffer ahead), and
// all samples are kept. Rendering starts at sample 0 with tick 0, so a part set going before any
// wait starts at tick 1, sample TickStartSample(1, rate).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/tone_output.h"
#include "sound/tone_renderer.h"

class ToneQueue;

class RenderingToneOutput final : public ToneOutput {
 public:
  RenderingToneOutput(ToneQueue& queue, int sample_rate_hz, size_t buffer_samples = 0)
      : renderer_(queue, sample_rate_hz), buffer_samples_(buffer_samples) {}

  void Start() override { renderer_.Start(); }
  void WaitForProgress(uint32_t seen) override;

  void RenderTick();
  // Renders until nothing sounds; SamplePosition() is then where the sound ended.
  void RunUntilIdle();
  uint64_t SamplePosition() const { return renderer_.SamplePosition(); }
  int SampleRateHz() const { return renderer_.SampleRateHz(); }
  const std::vector<int16_t>& Samples() const { return samples_; }

 private:
  void RenderBuffer();

  ToneRenderer renderer_;
  const size_t buffer_samples_;  // 0: a tick at a time
  std::vector<int16_t> samples_;
};
