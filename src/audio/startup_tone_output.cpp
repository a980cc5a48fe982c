#include "audio/startup_tone_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "audio/sdl_tone_output.h"
#include "sound/silent_tone_output.h"
#include "system/signal_block.h"

namespace {

// A device that takes longer than this to open (a disk driver writing into a FIFO nobody reads
// blocks for ever) is given up.
constexpr std::chrono::seconds kOpenTimeout{2};

}  // namespace

struct StartupToneOutput::Opening {
  std::mutex mutex;
  std::condition_variable done;
  // Under the mutex: set by the opening thread, unless the program gave up waiting first.
  bool finished = false;
  bool given_up = false;
  std::unique_ptr<SdlToneOutput> sdl;
  std::string error;
  std::chrono::steady_clock::time_point deadline;
  int opened_read_fd = -1;  // a byte arrives here when the opening is done or given up
  int opened_write_fd = -1;

  ~Opening() {
    close(opened_read_fd);
    close(opened_write_fd);
  }
  void TellOpened() const {
    const char done = 1;
    [[maybe_unused]] const ssize_t ignored = write(opened_write_fd, &done, 1);
  }
};

StartupToneOutput::StartupToneOutput(ToneQueue& queue)
    : queue_(queue), opening_(std::make_shared<Opening>()) {
  opening_->deadline = std::chrono::steady_clock::now() + kOpenTimeout;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  opening_->opened_read_fd = fds[0];
  opening_->opened_write_fd = fds[1];
  // The threads SDL starts here inherit its blocked signals.
  StartWithSignalsBlocked([&queue, opening = opening_] {
    std::string error;
    // Paused until it is known that the program still wants it: till then it must not run.
    std::unique_ptr<SdlToneOutput> sdl = SdlToneOutput::Open(queue, {.start_paused = true}, error);
    std::unique_lock lock(opening->mutex);
    if (opening->given_up) return;  // closes the late device, which never played
    // Taken: let it run now, so that it can fall asleep in the silence before the first note.
    if (sdl) sdl->Resume();
    opening->sdl = std::move(sdl);
    opening->error = error;
    opening->finished = true;
    opening->done.notify_all();
    opening->TellOpened();
  }).detach();
}

StartupToneOutput::~StartupToneOutput() {
  Active();
  HandOverIfLost();
}

ToneOutput& StartupToneOutput::Active() {
  if (output_) return *output_;
  std::unique_lock lock(opening_->mutex);
  if (opening_->done.wait_until(lock, opening_->deadline, [this] { return opening_->finished; })) {
    if (opening_->sdl) {
      device_ = opening_->sdl.get();
      output_ = std::move(opening_->sdl);
      return *output_;
    }
    no_sound_reason_ = "no sound device could be opened (SDL: " + opening_->error + ")";
  } else {
    opening_->given_up = true;
    no_sound_reason_ = "the sound device did not open within 2 s";
    opening_->TellOpened();
  }
  output_ = std::make_unique<SilentToneOutput>(queue_);
  return *output_;
}

void StartupToneOutput::Start() {
  Active().Start();
}

void StartupToneOutput::WaitForProgress(uint32_t seen) {
  WaitForProgressFor(seen, -1);
}

bool StartupToneOutput::WaitForProgressFor(uint32_t seen, int timeout_ms) {
  const bool ended = Active().WaitForProgressFor(seen, timeout_ms);
  if (device_ && device_->Lost()) HandOverIfLost();
  return ended;
}

std::optional<uint64_t> StartupToneOutput::TickSample(uint64_t tick) const {
  return device_ ? device_->TickSample(tick) : std::nullopt;
}

int64_t StartupToneOutput::HeardAtNs(uint64_t sample) const {
  return device_ ? device_->HeardAtNs(sample) : 0;
}

void StartupToneOutput::HandOverIfLost() {
  if (!device_ || !device_->GiveUpIfStalled()) return;
  // The device stopped asking for samples: the silent clock carries on from the same tick.
  std::unique_ptr<ToneOutput> lost = std::move(output_);
  output_ = std::make_unique<SilentToneOutput>(queue_, device_->ClockPosition());
  // Its thread may never come back, and closing would wait for it: the device is left open.
  static_cast<void>(lost.release());
  device_ = nullptr;
  sound_lost_reason_ = "the sound device stopped taking samples; the rest played silently";
}

int StartupToneOutput::OpenedFd() const {
  return opening_->opened_read_fd;
}

std::string StartupToneOutput::NoSoundReason() {
  Active();
  return no_sound_reason_;
}

std::string StartupToneOutput::SoundLostReason() {
  HandOverIfLost();
  return sound_lost_reason_;
}
