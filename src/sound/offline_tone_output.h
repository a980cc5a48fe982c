#pragma once

// A tone output for rendering a song to a file: the live sound's renderer and tick clock, run on
// the calling thread as fast as it can go. Every wait of the player renders one tick, and each
// run of samples goes to the sink as soon as it is made, so memory stays small however long the
// song. Tick k begins at sample TickStartSample(k, rate); parts set going before the first wait
// start at tick 1, as they do on the live output.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "sound/tone_output.h"
#include "sound/tone_renderer.h"

class ToneQueue;

class OfflineToneOutput final : public ToneOutput {
 public:
  using Sink = std::function<void(std::span<const int16_t>)>;

  OfflineToneOutput(ToneQueue& queue, int sample_rate_hz, Sink sink);

  void Start() override { renderer_.Start(); }
  void WaitForProgress(uint32_t seen) override;

  // Renders until nothing sounds: the last part, a gap included, ends the samples.
  void RunUntilIdle();
  uint64_t SamplePosition() const { return renderer_.SamplePosition(); }

 private:
  void RenderTick();

  ToneRenderer renderer_;
  Sink sink_;
  std::vector<int16_t> tick_samples_;
};
