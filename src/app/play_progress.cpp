/*
 * Keeps one line of progress on standard error, rewritten in place while a pass plays.
 * ProgressRedraw's thread calls Show with the shared count and the time since its start, and
 * Finish writes the full totals and ends the line. Finish belongs after the ProgressRedraw is
 * gone, since a later Show would open the line again.
 */
#include "app/play_progress.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stop_token>

#include "system/ending_signals.h"
#include "system/signal_block.h"

namespace {

// Set once a progress line stands unended on the terminal; read by the signal handler.
volatile sig_atomic_t line_open = 0;

// Uses write because stdio is not async-signal-safe, and the signal may arrive in the middle of
// Show's output.
void EndOpenLine() {
  if (line_open) {
    const ssize_t ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
  }
}

std::string Clock(double seconds) {
  // Rounding to tenths comes before the split, so that it carries: 59.96 seconds become 600 tenths
  // and read 1:00.0, not 0:60.0.
  const long tenths = std::lround(std::max(0.0, seconds) * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

}  // namespace

std::string ProgressLine(int cell, int cells, double played_seconds, double total_seconds) {
  return "cell " + std::to_string(cell) + " of " + std::to_string(cells) + ", " +
         Clock(std::min(played_seconds, total_seconds)) + " of " + Clock(total_seconds);
}

PlayProgress::PlayProgress(bool on_terminal, int cells, double total_seconds)
    : on_terminal_(on_terminal), cells_(cells), total_seconds_(total_seconds) {}

void PlayProgress::Show(int cell, double played_seconds) {
  if (!on_terminal_) return;
  // Back to the line's start and the rest of the old line wiped.
  Write("\r" + ProgressLine(cell, cells_, played_seconds, total_seconds_) + "\x1b[K");
  line_open = 1;
}

void PlayProgress::Finish() {
  if (!on_terminal_) return;
  Write("\r" + ProgressLine(cells_, cells_, total_seconds_, total_seconds_) + "\x1b[K\n");
  line_open = 0;
}

void PlayProgress::Write(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// The start time is captured before the thread runs, so a late thread still counts from
// construction. The jthread's destructor asks for a stop and joins, so `progress` and `sent` must
// outlive this object.
ProgressRedraw::ProgressRedraw(PlayProgress& progress, const std::atomic<int>& sent)
    : thread_(StartWithSignalsBlocked<std::jthread>(
          [&progress, &sent, start = std::chrono::steady_clock::now()](std::stop_token stop) {
            constexpr std::chrono::milliseconds kRedrawPeriod{100};
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            while (!stop.stop_requested()) {
              const std::chrono::duration<double> played = std::chrono::steady_clock::now() - start;
              progress.Show(sent.load(), played.count());
              // The predicate is false throughout and nobody notifies, so the wait ends at the
              // next tenth of a second or at once on a stop request.
              never.wait_for(lock, stop, kRedrawPeriod, [] { return false; });
            }
          })) {}

void EndProgressOnSignal() {
  OnEnding(EndingStep::kRestoreScreen, EndOpenLine);
}
