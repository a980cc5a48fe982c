#include "web/web_tone_output.h"

#include <algorithm>
#include <cmath>

#include "sound/tone_queue.h"
#include "web/page_bridge.h"

namespace {

// How long a wait sleeps at most while the audio callback drives the clock: it wakes the wait
// itself, this only bounds a callback that stops coming.
constexpr int kAudioWaitMs = 100;
// How long the callback renders silence before it is disconnected.
constexpr uint64_t kParkAfterSilenceMs = 300;

}  // namespace

WebToneOutput::WebToneOutput(ToneQueue& queue)
    : queue_(queue),
      opened_rate_hz_(OpenPageAudio(kBufferSamples)),
      has_sound_(opened_rate_hz_ > 0),
      rate_hz_(has_sound_ ? opened_rate_hz_ : kSilentRateHz),
      base_ms_(PageNowMs()),
      samples_(kBufferSamples),
      floats_(kBufferSamples) {
  renderer_.emplace(queue, rate_hz_);
}

void WebToneOutput::Rebase() {
  base_ms_ = PageNowMs();
  base_sample_ = renderer_->SamplePosition();
}

void WebToneOutput::Start() {
  if (parked_) {
    parked_ = false;
    silent_samples_ = 0;
    ParkPageAudio(false);
  }
  if (renderer_->Idle()) {
    renderer_.emplace(queue_, rate_hz_);
    Rebase();
  }
  renderer_->Start();
}

// Renders, into nothing, the samples the page's clock says are due.
void WebToneOutput::RunSilentClock() {
  if (PageAudioRunning()) {
    audio_was_running_ = true;
    return;
  }
  if (audio_was_running_ || renderer_->Idle()) {
    audio_was_running_ = false;
    Rebase();
    return;
  }
  const double elapsed_ms = PageNowMs() - base_ms_;
  const auto due = base_sample_ + static_cast<uint64_t>(elapsed_ms * SampleRateHz() / 1000);
  while (renderer_->SamplePosition() < due) {
    const auto count = std::min<uint64_t>(due - renderer_->SamplePosition(), samples_.size());
    renderer_->Render(samples_.data(), static_cast<size_t>(count));
  }
}

void WebToneOutput::WaitForProgress(uint32_t seen) {
  for (;;) {
    if (queue_.Progress() != seen) return;
    RunSilentClock();
    if (queue_.Progress() != seen) return;
    if (PageAudioRunning()) {
      SleepUntilWoken(kAudioWaitMs);
    } else {
      const double tick_ms =
          1000.0 * static_cast<double>(renderer_->SamplesToNextTick()) / SampleRateHz();
      SleepUntilWoken(std::max(1, static_cast<int>(std::ceil(tick_ms))));
    }
  }
}

const float* WebToneOutput::Fill(int count) {
  const auto wanted = static_cast<size_t>(count);
  if (samples_.size() < wanted) {
    samples_.resize(wanted);
    floats_.resize(wanted);
  }
  // As the SDL output: the clock a buffer less a tick ahead, so that the player, woken in a
  // last tick, appends before the next buffer needs the part after it.
  const auto tick_samples = static_cast<size_t>(TickStartSample(1, SampleRateHz()));
  const size_t lookahead = wanted > tick_samples ? wanted - tick_samples : 0;
  renderer_->Render(samples_.data(), wanted, lookahead);
  silent_samples_ = renderer_->Idle() ? silent_samples_ + wanted : 0;
  if (silent_samples_ * 1000 >= kParkAfterSilenceMs * static_cast<uint64_t>(SampleRateHz())) {
    parked_ = true;
    ParkPageAudio(true);
  }
  for (size_t i = 0; i < wanted; ++i) floats_[i] = static_cast<float>(samples_[i]) / 32768.0f;
  return floats_.data();
}
