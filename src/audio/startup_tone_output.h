#pragma once

// The program's tone output: opens the SDL sound device on a thread of its own, so the main menu
// is not held up, and falls back to SilentToneOutput when no device opens. The first Start or
// wait waits for the opening to finish, but not for ever: a device whose opening blocks is given
// up after a while. A device lost later (it stops asking for samples) hands its tick clock to
// the silent one, so the program keeps its timing.

#include <cstdint>
#include <memory>
#include <string>

#include "sound/tone_output.h"

class ToneQueue;

class StartupToneOutput final : public ToneOutput {
 public:
  explicit StartupToneOutput(ToneQueue& queue);
  ~StartupToneOutput() override;

  void Start() override;
  void WaitForProgress(uint32_t seen) override;
  bool WaitForProgressFor(uint32_t seen, int timeout_ms) override;
  // The device's answers while it plays; none before it opened, after it was lost, or silent.
  std::optional<uint64_t> TickSample(uint64_t tick) const override;
  int64_t HeardAtNs(uint64_t sample) const override;
  // Why the program runs without sound; empty when it has sound, or had it and lost it. Waits for
  // the opening.
  std::string NoSoundReason();
  // Readable once the opening has finished (or been given up), so NoSoundReason no longer waits.
  int OpenedFd() const;
  // Why the sound stopped part way; empty when it did not.
  std::string SoundLostReason();

 private:
  struct Opening;
  ToneOutput& Active();
  void HandOverIfLost();

  ToneQueue& queue_;
  std::shared_ptr<Opening> opening_;  // shared with the opening thread, which may outlive this
  std::unique_ptr<ToneOutput> output_;
  ToneOutput* device_ = nullptr;  // output_ while it is the device, which can be lost
  std::string no_sound_reason_;
  std::string sound_lost_reason_;
};
