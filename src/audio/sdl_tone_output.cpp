#include "audio/sdl_tone_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/quiet_alsa.h"
#include "audio/sdl_audio_library.h"
#include "sound/callback_lookahead.h"
#include "sound/tone_queue.h"
#include "system/clock.h"
#include "system/signal_block.h"

namespace {

constexpr int kWantedRateHz = 48000;
// How long the device may go quiet after the sound ends before its thread is put to sleep.
constexpr uint64_t kSleepAfterSilenceMs = 300;
// How long a wait goes without a callback, while sound is due, before the device is given up.
constexpr uint64_t kGiveUpAfterMs = 250;
constexpr int kGiveUpBuffers = 8;
constexpr int kWaitSliceMs = 50;

// SDL logs a line of its own now and then (the disk driver does on opening); the screen is ours.
void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

std::string SdlError(const SdlAudioLibrary& sdl) {
  const char* error = sdl.GetError();
  return error && *error ? error : "unknown error";
}

void QuitAudio(const SdlAudioLibrary& sdl) {
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
  if (sdl.WasInit(0) == 0) sdl.Quit();
}

}  // namespace

std::unique_ptr<SdlToneOutput> SdlToneOutput::Open(ToneQueue& queue, const Options& options,
                                                   std::string& error) {
  // SDL starts its threads in here; they keep this thread's mask.
  const ProgramSignalsBlocked blocked;
  const SdlAudioLibrary* sdl = LoadSdlAudioLibrary(error);
  if (!sdl) return nullptr;
  sdl->LogSetOutputFunction(DiscardLog, nullptr);
  QuietAlsaMessages();
  // Break, SIGTERM and SIGHUP belong to the program: it must restore the terminal.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SdlError(*sdl);
    return nullptr;
  }
  const char* driver = sdl->GetCurrentAudioDriver();
  if (!options.accept_dummy_driver && driver && std::strcmp(driver, "dummy") == 0) {
    error = "only the dummy driver, which plays nothing";
    QuitAudio(*sdl);
    return nullptr;
  }
  std::unique_ptr<SdlToneOutput> output(new SdlToneOutput(queue, *sdl));
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  // SDL reads its SDL_AUDIO_SAMPLES only when no size is asked for.
  wanted.samples = std::getenv("SDL_AUDIO_SAMPLES") ? 0 : options.buffer_samples;
  wanted.callback = FillBuffer;
  wanted.userdata = output.get();
  SDL_AudioSpec obtained{};
  output->device_ =
      sdl->OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (output->device_ == 0) {
    error = SdlError(*sdl);
    QuitAudio(*sdl);
    return nullptr;
  }
  // The device starts paused, so the callback cannot run before the renderer exists.
  output->renderer_.emplace(queue, obtained.freq);
  output->buffer_samples_ = obtained.samples;
  if (!driver || std::strcmp(driver, "disk") != 0) {
    output->held_by_driver_ns_ = int64_t{obtained.samples} * 1000000000 / obtained.freq;
  }
  output->park_after_samples_ = static_cast<uint64_t>(obtained.freq) * kSleepAfterSilenceMs / 1000;
  output->last_callback_ns_.store(MonotonicNs());
  if (!options.start_paused) output->Resume();
  return output;
}

SdlToneOutput::~SdlToneOutput() {
  closing_.store(true);
  wake_count_.fetch_add(1);
  wake_count_.notify_all();
  sdl_.CloseAudioDevice(device_);
  QuitAudio(sdl_);
}

void SdlToneOutput::Resume() {
  last_callback_ns_.store(MonotonicNs());
  sdl_.PauseAudioDevice(device_, 0);
}

void SdlToneOutput::Start() {
  renderer_->Start();
  last_callback_ns_.store(MonotonicNs());
  wake_count_.fetch_add(1);
  wake_count_.notify_all();
}

void SdlToneOutput::WaitForProgress(uint32_t seen) {
  WaitForProgressFor(seen, -1);
}

bool SdlToneOutput::WaitForProgressFor(uint32_t seen, int timeout_ms) {
  const uint64_t deadline_ns =
      timeout_ms < 0 ? UINT64_MAX
                     : static_cast<uint64_t>(MonotonicNs()) + uint64_t{1000000} * timeout_ms;
  while (!Lost()) {
    const uint64_t now_ns = static_cast<uint64_t>(MonotonicNs());
    if (now_ns >= deadline_ns) return false;
    const uint64_t left_ms = (deadline_ns - now_ns + 999999) / 1000000;
    const int slice_ms = static_cast<int>(std::min<uint64_t>(kWaitSliceMs, left_ms));
    if (queue_.AwaitProgress(seen, slice_ms)) return true;
    // Nothing moved for a while: is the device still asking for samples?
    if (GiveUpIfStalled()) return true;
  }
  return true;
}

bool SdlToneOutput::GiveUpIfStalled() {
  if (!Stalled() && !DeviceGone()) return Lost();
  // Not while the callback has its turn: it may be asleep in a silence, or just slow.
  int between = kBetween;
  callback_state_.compare_exchange_strong(between, kAbandoned);
  return Lost();
}

bool SdlToneOutput::Stalled() const {
  const uint64_t give_up_ms =
      std::max<uint64_t>(kGiveUpAfterMs, uint64_t{kGiveUpBuffers} * 1000 * buffer_samples_ /
                                             static_cast<uint64_t>(renderer_->SampleRateHz()));
  return static_cast<uint64_t>(MonotonicNs()) - last_callback_ns_.load() > give_up_ms * 1000000;
}

bool SdlToneOutput::DeviceGone() const {
  return sdl_.GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

std::optional<uint64_t> SdlToneOutput::TickSample(uint64_t tick) const {
  return TickStartSample(tick, renderer_->SampleRateHz());
}

int64_t SdlToneOutput::HeardAtNs(uint64_t sample) const {
  const uint64_t handed = samples_rendered_.load();
  const int64_t at = heard_epoch_ns_.load() + static_cast<int64_t>(ScaleFloor(
                                                  sample, 1000000000, renderer_->SampleRateHz()));
  // Asleep in a silence, the callback hands nothing over until a note wakes it: a moment told
  // then is for something that sounds nothing, and it has come.
  if (sample < handed || asleep_.load()) return at;
  // Not handed over yet: the device cannot play it before the next callback, so ask again soon.
  return std::max(at, MonotonicNs() + 1000000);
}

void SdlToneOutput::FillBuffer(void* self, uint8_t* stream, int bytes) {
  // Mono signed 16-bit in the machine's byte order, as asked for; SDL converts if it must.
  static_cast<SdlToneOutput*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                          static_cast<size_t>(bytes) / 2);
}

void SdlToneOutput::Fill(int16_t* out, size_t count) {
  int between = kBetween;
  if (!callback_state_.compare_exchange_strong(between, kRendering)) {
    std::fill(out, out + count, int16_t{0});  // given up: the queue is the silent clock's now
    return;
  }
  if (silent_samples_ >= park_after_samples_) SleepWhileSilent();
  const int rate_hz = renderer_->SampleRateHz();
  const size_t buffer = std::max<size_t>(count, static_cast<size_t>(buffer_samples_));
  const size_t lookahead = CallbackLookaheadSamples(buffer, rate_hz);
  // SDL asks for a buffer while the device still plays the one before it, so the callback may
  // take up to a buffer's time without a break in the sound. Three quarters of it may go to
  // waiting for a player that a busy machine keeps from running; the rest is the device's.
  const int64_t budget_ns = static_cast<int64_t>(count) * 1000000000 / rate_hz * 3 / 4;
  renderer_->Render(out, count, lookahead, budget_ns);
  silent_samples_ = renderer_->Idle() ? silent_samples_ + count : 0;
  silence_between_parts_.store(renderer_->SilenceBetweenPartsSamples());
  first_start_.store(renderer_->FirstPartStartSample());
  latest_start_.store(renderer_->LatestPartStartSample());
  latest_end_.store(renderer_->LatestPartEndSample());
  all_rendered_.store(renderer_->Idle());
  const int64_t now_ns = MonotonicNs();
  // Stored before the count, so that a sample counted as handed over has its time.
  const uint64_t first = renderer_->SamplePosition() - count;
  heard_epoch_ns_.store(now_ns + held_by_driver_ns_ -
                        static_cast<int64_t>(ScaleFloor(first, 1000000000, rate_hz)));
  samples_rendered_.fetch_add(count);
  last_callback_ns_.store(now_ns);
  callback_state_.store(kBetween);
}

void SdlToneOutput::SleepWhileSilent() {
  asleep_.store(true);
  for (;;) {
    // The count is read before the look, so a Start in between is not slept through.
    const uint32_t wake_count = wake_count_.load();
    if (!renderer_->Idle() || closing_.load()) break;
    wake_count_.wait(wake_count);
  }
  asleep_.store(false);
  silent_samples_ = 0;
}
