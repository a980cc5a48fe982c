#include "audio/startup_tone_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "audio/sdl_tone_output.h"
#include "sound/signal_block.h"
#include "sound/silent_tone_output.h"

struct StartupToneOutput::State {
  // Written by the opening thread only; read by the program's thread after joining it.
  std::unique_ptr<ToneOutput> output;
  std::string no_sound_reason;
  std::thread opening;
  int opened_read_fd = -1;  // a byte arrives here when the opening is done
  int opened_write_fd = -1;

  ToneOutput& Opened() {
    if (opening.joinable()) opening.join();
    return *output;
  }
};

StartupToneOutput::StartupToneOutput(ToneQueue& queue) : state_(std::make_unique<State>()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  state_->opened_read_fd = fds[0];
  state_->opened_write_fd = fds[1];
  state_->opening = std::thread([&queue, state = state_.get()] {
    const ProgramSignalsBlocked blocked;  // and so the clock thread started here
    std::string error;
    state->output = SdlToneOutput::Open(queue, {}, error);
    if (!state->output) {
      state->output = std::make_unique<SilentToneOutput>(queue);
      state->no_sound_reason = "no sound device could be opened (SDL: " + error + ")";
    }
    const char done = 1;
    [[maybe_unused]] const ssize_t ignored = write(state->opened_write_fd, &done, 1);
  });
}

StartupToneOutput::~StartupToneOutput() {
  state_->Opened();
  close(state_->opened_read_fd);
  close(state_->opened_write_fd);
}

int StartupToneOutput::OpenedFd() const {
  return state_->opened_read_fd;
}

void StartupToneOutput::Start() {
  state_->Opened().Start();
}

void StartupToneOutput::WaitForProgress(uint32_t seen) {
  state_->Opened().WaitForProgress(seen);
}

std::string StartupToneOutput::NoSoundReason() {
  state_->Opened();
  return state_->no_sound_reason;
}
