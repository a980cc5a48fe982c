#pragma once

// The tone output of a machine without a sound device: a clock thread that keeps the ticks the
// sound would have, so the program's timing is the same. Deadlines are absolute, so the clock
// never drifts; while nothing sounds the thread sleeps.

#include <atomic>
#include <cstdint>
#include <thread>

#include "sound/tone_output.h"
#include "sound/tone_sequencer.h"

class ToneQueue;

class SilentToneOutput final : public ToneOutput {
 public:
  // Carries on from `from` when another output hands its clock over.
  explicit SilentToneOutput(ToneQueue& queue, const SequencerPosition& from = {});
  ~SilentToneOutput() override;
  SilentToneOutput(const SilentToneOutput&) = delete;
  SilentToneOutput& operator=(const SilentToneOutput&) = delete;

  void Start() override;
  void WaitForProgress(uint32_t seen) override;
  bool WaitForProgressFor(uint32_t seen, int timeout_ms) override;

  // Ticks that passed with nothing sounding between the end of one part and the start of the
  // next: how much silence the player let in between parts that were meant to join.
  uint64_t IdleTicksBetweenParts() const { return idle_ticks_between_parts_.load(); }

 private:
  void Run();

  ToneQueue& queue_;
  ToneSequencer sequencer_;
  std::atomic<uint32_t> wake_count_{0};  // player (Start) and destructor; the clock sleeps on it
  std::atomic<bool> stopping_{false};    // destructor
  std::atomic<uint64_t> idle_ticks_between_parts_{0};  // clock thread
  std::thread clock_;
};
