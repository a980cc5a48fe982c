#include "sound/silent_tone_output.h"

#include <time.h>

#include <cerrno>

#include "sound/tone_queue.h"
#include "system/clock.h"
#include "system/signal_block.h"

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000;
constexpr uint64_t kNanosecondsPerTickTimesClock =
    uint64_t{kTimerPeriodsPerTick} * kNanosecondsPerSecond;

void SleepUntil(uint64_t deadline_ns) {
  const timespec deadline{static_cast<time_t>(deadline_ns / kNanosecondsPerSecond),
                          static_cast<long>(deadline_ns % kNanosecondsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace

SilentToneOutput::SilentToneOutput(ToneQueue& queue, const SequencerPosition& from)
    : queue_(queue), sequencer_(queue, from) {
  // Born with the program's signals blocked, so there is no moment at which one can land here.
  const ProgramSignalsBlocked blocked;
  clock_ = std::thread([this] { Run(); });
}

SilentToneOutput::~SilentToneOutput() {
  stopping_.store(true);
  wake_count_.fetch_add(1);
  wake_count_.notify_all();
  clock_.join();
}

void SilentToneOutput::Start() {
  sequencer_.Start();
  wake_count_.fetch_add(1);
  wake_count_.notify_all();
}

void SilentToneOutput::WaitForProgress(uint32_t seen) {
  queue_.AwaitProgress(seen);
}

bool SilentToneOutput::WaitForProgressFor(uint32_t seen, int timeout_ms) {
  return queue_.AwaitProgress(seen, timeout_ms);
}

void SilentToneOutput::Run() {
  // Tick k begins k * 2048 / 1193180 s after the epoch.
  const uint64_t epoch_ns = MonotonicNs();
  const auto tick_start_ns = [epoch_ns](uint64_t tick) {
    return epoch_ns + ScaleFloor(tick, kNanosecondsPerTickTimesClock, kTimerClockHz);
  };
  uint64_t tick = 0;
  bool silent_after_a_part = false;
  uint64_t silent_since_tick = 0;
  while (!stopping_.load()) {
    if (sequencer_.Idle()) {
      // The count is read before the look at the sequencer, so a Start in between is not missed.
      const uint32_t wake_count = wake_count_.load();
      if (sequencer_.Idle() && !stopping_.load()) wake_count_.wait(wake_count);
      // Back on the clock's grid: the next tick is the first one still to come.
      const uint64_t now_ticks =
          ScaleFloor(MonotonicNs() - epoch_ns, kTimerClockHz, kNanosecondsPerTickTimesClock);
      if (now_ticks > tick) tick = now_ticks;
      continue;
    }
    ++tick;
    SleepUntil(tick_start_ns(tick));
    if (sequencer_.Tick()) {
      if (silent_after_a_part) idle_ticks_between_parts_.fetch_add(tick - silent_since_tick);
      silent_after_a_part = false;
    } else if (!sequencer_.Current() && !silent_after_a_part) {
      silent_after_a_part = true;
      silent_since_tick = tick;
    }
  }
}
