#include "sound/tone_renderer.h"

#include <algorithm>

#include "sound/tone_queue.h"

uint64_t TickStartSample(uint64_t tick, int sample_rate_hz) {
  return ScaleFloor(tick, static_cast<uint64_t>(sample_rate_hz) * kTimerPeriodsPerTick,
                    kTimerClockHz);
}

ToneRenderer::ToneRenderer(ToneQueue& queue, int sample_rate_hz)
    : queue_(queue),
      sequencer_(queue),
      synth_(sample_rate_hz),
      sample_rate_hz_(sample_rate_hz),
      next_tick_sample_(TickStartSample(1, sample_rate_hz)) {
  sequencer_.Tick();  // tick 0 begins with the first sample
}

void ToneRenderer::Render(int16_t* out, size_t count) {
  while (count > 0) {
    const size_t run = static_cast<size_t>(std::min<uint64_t>(count, SamplesToNextTick()));
    if (sequencer_.Current()) {
      synth_.Render(out, run, SoundFollows());
    } else {
      std::fill(out, out + run, int16_t{0});
    }
    out += run;
    count -= run;
    sample_ += run;
    // A loop, as at very low rates a tick can hold no sample at all.
    while (sample_ == next_tick_sample_) BeginTick();
  }
}

void ToneRenderer::BeginTick() {
  ++tick_;
  next_tick_sample_ = TickStartSample(tick_ + 1, sample_rate_hz_);
  if (!sequencer_.Tick()) return;
  const TonePart& part = *sequencer_.Current();
  const uint64_t end_sample = TickStartSample(tick_ + part.duration_ticks, sample_rate_hz_);
  synth_.BeginPart(part.Sounds() ? SoundingFrequencyHz(part.frequency_hz) : 0,
                   end_sample - sample_);
}

bool ToneRenderer::SoundFollows() const {
  const TonePart* next = queue_.Front();
  return next && next->Sounds();
}
