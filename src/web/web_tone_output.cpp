#include "web/web_tone_output.h"

#include <algorithm>
#include <cmath>

#include "sound/tone_queue.h"
#include "system/clock.h"
#include "web/page_bridge.h"

namespace {

// How long a wait sleeps at most while the audio callback drives the clock: it wakes the wait
// itself, this only bounds a callback that stops coming.
constexpr int kAudioWaitMs = 100;
// How long the callback renders silence before it is disconnected.
constexpr uint64_t kParkAfterSilenceMs = 300;
// How far ahead of the worklet the renderer runs: more than the page's thread is kept from
// running on a busy machine.
constexpr double kLeadMs = 60;
// While the player has not answered a move of the clock, rendering holds at a part's last tick
// with nothing queued as long as the worklet has this much left to play.
constexpr double kHoldMs = 15;
// What a new stream's first samples reach ahead at least, unless the player sleeps first.
constexpr double kStartLeadMs = 20;

}  // namespace

WebToneOutput::WebToneOutput(ToneQueue& queue)
    : queue_(queue),
      opened_rate_hz_(OpenPageAudio(kBufferSamples)),
      has_sound_(opened_rate_hz_ > 0),
      worklet_(has_sound_ && PageAudioWorklet()),
      rate_hz_(has_sound_ ? opened_rate_hz_ : kSilentRateHz),
      base_ms_(PageNowMs()),
      samples_(kBufferSamples),
      floats_(kBufferSamples) {
  renderer_.emplace(queue, rate_hz_);
  if (worklet_) {
    samples_.resize(static_cast<size_t>(kLeadMs * rate_hz_ / 1000));
    floats_.resize(samples_.size());
  }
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
    earlier_samples_ += renderer_->SamplePosition();
    renderer_.emplace(queue_, rate_hz_);
    Rebase();
    streaming_ = false;
  }
  if (worklet_) FollowContext();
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

// The renderer's samples go to the worklet while the context may sound, and nowhere otherwise.
// Each time they start going, they make a stream of their own, which the worklet plays from the
// first quantum after its first samples arrive.
void WebToneOutput::FollowContext() {
  const bool running = PageAudioRunning();
  if (running && !streaming_) {
    streaming_ = true;
    ++stream_;
    stream_origin_ = renderer_->SamplePosition();
    stream_begun_ = false;
    stream_handed_ = 0;
    pending_ = 0;
    // A player that sets a note going and does not wait still hears it at once.
    PumpPageAudioSoon();
  } else if (!running && streaming_) {
    streaming_ = false;
    pending_ = 0;
    Rebase();
  }
}

void WebToneOutput::WaitForProgress(uint32_t seen) {
  AwaitProgress(seen, -1);
}

bool WebToneOutput::WaitForProgressFor(uint32_t seen, int timeout_ms) {
  return AwaitProgress(seen, timeout_ms < 0 ? -1 : PageNowMs() + timeout_ms);
}

bool WebToneOutput::AwaitProgress(uint32_t seen, double deadline_ms) {
  while (queue_.Progress() == seen) {
    if (worklet_) FollowContext();
    if (streaming_) {
      awaiting_player_ = false;
      RenderAhead(true);
    } else {
      RunSilentClock();
    }
    if (queue_.Progress() != seen) break;
    const bool audio_wakes = streaming_ || (!worklet_ && PageAudioRunning());
    double sleep_ms = kAudioWaitMs;
    if (!audio_wakes) {
      sleep_ms = 1000.0 * static_cast<double>(renderer_->SamplesToNextTick()) / SampleRateHz();
    }
    if (streaming_) HandOver();
    if (deadline_ms >= 0) {
      const double left_ms = deadline_ms - PageNowMs();
      if (left_ms <= 0) return false;
      sleep_ms = std::min(sleep_ms, left_ms);
    }
    player_sleeping_ = audio_wakes;
    SleepUntilWoken(std::max(1, static_cast<int>(std::ceil(sleep_ms))));
    player_sleeping_ = false;
  }
  return true;
}

std::optional<uint64_t> WebToneOutput::TickSample(uint64_t tick) const {
  // Only the worklet's samples are told as heard; the ScriptProcessorNode's are heard about a
  // buffer after the clock, and frames there show as it moves.
  if (!worklet_) return std::nullopt;
  return earlier_samples_ + TickStartSample(tick, rate_hz_);
}

int64_t WebToneOutput::HeardAtNs(uint64_t sample) const {
  const uint64_t origin = earlier_samples_ + stream_origin_;
  // Without a stream the clock is what is heard; a sample before the stream's belongs to a sound
  // heard already.
  if (!streaming_ || sample < origin) return 0;
  const uint64_t in_stream = sample - origin;
  const int64_t now_ns = MonotonicNs();
  const double ahead_ms = PageSampleHeardAtMs(stream_, in_stream) - PageNowMs();
  const int64_t at_ns = now_ns + static_cast<int64_t>(ahead_ms * 1e6);
  // Not handed over yet, or the worklet has not begun the stream (its context still starting):
  // it cannot be heard before the worklet's next report, so ask again soon.
  if (in_stream >= stream_handed_ || PageAudioPlayed(stream_) == 0) {
    return std::max(at_ns, now_ns + 1000000);
  }
  return at_ns;
}

void WebToneOutput::Pump() {
  FollowContext();
  if (streaming_) RenderAhead(player_sleeping_);
}

// Renders a tick at a time up to the lead ahead of what the worklet has played. A player that
// waits gets the thread back as soon as the clock moves it on.
void WebToneOutput::RenderAhead(bool player_waiting) {
  const double rate_per_ms = rate_hz_ / 1000.0;
  const double heard = static_cast<double>(stream_origin_) + PageAudioPlayed(stream_);
  if (renderer_->Idle()) {
    const double now_ms = PageNowMs();
    if (idle_from_ms_ < 0) {
      const double unplayed = static_cast<double>(renderer_->SamplePosition()) - heard;
      idle_from_ms_ = now_ms + std::max(0.0, unplayed) / rate_per_ms;
    }
    if (!parked_ && now_ms - idle_from_ms_ >= kParkAfterSilenceMs) {
      parked_ = true;
      ParkPageAudio(true);
    }
    return;
  }
  idle_from_ms_ = -1;
  const double target = heard + kLeadMs * rate_per_ms;
  const double hold = heard + kHoldMs * rate_per_ms;
  while (!renderer_->Idle() && static_cast<double>(renderer_->SamplePosition()) < target) {
    const SequencerPosition clock = renderer_->ClockPosition();
    const bool player_must_answer = clock.current && clock.ticks_left == 1 && queue_.Empty();
    if (!player_waiting && awaiting_player_ && player_must_answer &&
        static_cast<double>(renderer_->SamplePosition()) >= hold) {
      break;
    }
    if (pending_ == samples_.size()) HandOver();
    const auto step = static_cast<size_t>(
        std::min<uint64_t>(renderer_->SamplesToNextTick(), samples_.size() - pending_));
    const uint32_t progress = queue_.Progress();
    renderer_->Render(samples_.data() + pending_, step);
    pending_ += step;
    if (queue_.Progress() != progress) {
      awaiting_player_ = true;
      if (player_waiting) break;
    }
  }
  // A stream plays from the moment its first samples arrive: they go when there are enough of
  // them to last while the player is busy between two waits, or when the player sleeps.
  if (stream_begun_ || !player_waiting || renderer_->Idle() ||
      static_cast<double>(pending_) >= kStartLeadMs * rate_per_ms) {
    HandOver();
  }
}

void WebToneOutput::HandOver() {
  if (pending_ == 0) return;
  for (size_t i = 0; i < pending_; ++i) floats_[i] = static_cast<float>(samples_[i]) / 32768.0f;
  HandPageSamples(floats_.data(), static_cast<int>(pending_), stream_, renderer_->Idle());
  stream_handed_ += pending_;
  pending_ = 0;
  stream_begun_ = true;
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
