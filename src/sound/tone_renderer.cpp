#include "sound/tone_renderer.h"

#include <algorithm>

#include "sound/tone_queue.h"
#include "system/clock.h"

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

void ToneRenderer::Render(int16_t* out, size_t count, size_t lookahead_samples,
                          int64_t wait_budget_ns) {
  const uint64_t end = sample_ + count;
  wait_budget_ns_ = wait_budget_ns;
  // Running ahead, the clock found the queue empty at a tick not yet rendered, and the player has
  // appended since: in the time that is heard its part came before that tick, so it starts there.
  if (lookahead_samples > 0 && tick_sample_ >= sample_ && sequencer_.TakeAgain()) {
    Plan(tick_sample_);
  }
  while (sample_ < end) {
    RunClock(end, lookahead_samples);
    uint64_t run_end = end;
    if (planned_count_ == 0) {
      run_end = std::min(run_end, next_tick_sample_);  // a tick with nothing to sound
    } else if (PlannedAt(0).start_sample > sample_) {
      run_end = std::min(run_end, PlannedAt(0).start_sample);
    } else {
      const Planned& part = PlannedAt(0);
      if (!front_begun_) {
        synth_.BeginPart(part.frequency_hz, part.end_sample - part.start_sample);
        front_begun_ = true;
        silence_between_parts_ += silence_pending_;
        silence_pending_ = 0;
        if (!part_rendered_ && latest_start_ == 0) first_start_ = part.start_sample;
        latest_start_ = part.start_sample;
      }
      run_end = std::min(run_end, part.end_sample);
    }
    const size_t run = static_cast<size_t>(run_end - sample_);
    if (front_begun_) {
      synth_.Render(out, run, SoundFollows());
    } else {
      std::fill(out, out + run, int16_t{0});
      if (part_rendered_) silence_pending_ += run;
    }
    out += run;
    sample_ = run_end;
    if (front_begun_ && sample_ == PlannedAt(0).end_sample) {
      part_rendered_ = true;
      latest_end_ = sample_;
      planned_first_ = (planned_first_ + 1) % kPlannedCapacity;
      --planned_count_;
      front_begun_ = false;
    }
  }
  RunClock(end, lookahead_samples);
}

void ToneRenderer::RunClock(uint64_t end, size_t lookahead_samples) {
  // A loop, as at very low rates a tick can hold no sample at all. Fallen idle, the clock waits
  // for the samples, so a part set going later starts at the tick after the last one rendered,
  // not after the lookahead. A full plan holds the clock back; it is far ahead then.
  while (planned_count_ < kPlannedCapacity &&
         next_tick_sample_ <= (sequencer_.Idle() ? end : end + lookahead_samples)) {
    // Ahead of the samples the clock stops in a last tick until the next buffer: the player, woken
    // there, sees the tick it was woken for and has until then to append what follows. Not when
    // the sound's end ramp begins in this buffer: it must know now whether a sound follows.
    if (next_tick_sample_ > end + static_cast<uint64_t>(synth_.RampSamples()) &&
        sequencer_.InLastTick()) {
      break;
    }
    BeginTick();
    // A note typed into silence has nothing coming after it: waiting would only hold it back.
    if (sequencer_.RanDry() && tick_sample_ > sample_ && wait_budget_ns_ > 0 &&
        queue_.AnswerExpected()) {
      AwaitPlayer();
    }
  }
}

void ToneRenderer::AwaitPlayer() {
  const int64_t start_ns = MonotonicNs();
  if (sequencer_.AwaitStartAndTake(wait_budget_ns_)) Plan(tick_sample_);
  wait_budget_ns_ -= MonotonicNs() - start_ns;
}

void ToneRenderer::BeginTick() {
  ++tick_;
  tick_sample_ = next_tick_sample_;
  next_tick_sample_ = TickStartSample(tick_ + 1, sample_rate_hz_);
  if (sequencer_.Tick()) Plan(tick_sample_);
}

void ToneRenderer::Plan(uint64_t start_sample) {
  const TonePart& part = *sequencer_.Current();
  const uint64_t start_tick = tick_;
  Planned& planned = planned_[(planned_first_ + planned_count_) % kPlannedCapacity];
  planned = {start_sample, TickStartSample(start_tick + part.duration_ticks, sample_rate_hz_),
             part.Sounds() ? SoundingFrequencyHz(part.frequency_hz) : 0};
  ++planned_count_;
}

bool ToneRenderer::SoundFollows() const {
  if (planned_count_ > 1) {
    const Planned& next = PlannedAt(1);
    return next.start_sample == PlannedAt(0).end_sample && next.frequency_hz > 0;
  }
  // The clock has been to the part's end and found nothing there, after waiting for the player as
  // long as it could: the sound ends (a part the player appends later joins it after the ramp).
  if (tick_sample_ >= PlannedAt(0).end_sample) return false;
  // Not there yet (a caller that renders without running ahead answers the player between two
  // calls): what the queue holds comes next.
  const TonePart* next = queue_.Front();
  return next && next->Sounds();
}
