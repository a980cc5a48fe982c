#pragma once

// The program's tone output: opens the SDL sound device on a thread of its own, so the main menu
// is not held up, and falls back to SilentToneOutput when no device opens. The first Start or
// wait waits for the opening to finish.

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
  // Why the program runs without sound; empty when it has sound. Waits for the opening.
  std::string NoSoundReason();
  // Readable once the opening has finished, so NoSoundReason no longer waits.
  int OpenedFd() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
