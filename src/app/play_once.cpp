#include "app/play_once.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "app/command_line.h"
#include "app/command_report.h"
#include "app/play_progress.h"
#include "app/quiet_stderr.h"
#include "app/song_argument.h"
#include "app/song_pass.h"
#include "audio/startup_tone_output.h"
#include "sound/music_player.h"
#include "sound/timeline_tone_output.h"
#include "sound/tone_queue.h"
#include "sound/wait_until_silent.h"

namespace {

constexpr double kSecondsPerTick = double{kTimerPeriodsPerTick} / kTimerClockHz;
// What the sound device still holds when the last part has been handed over.
constexpr std::chrono::milliseconds kDeviceDrain{100};

// The pass's length, from a run on a clock of its own.
double PassSeconds(const std::string& settings, const std::vector<PassString>& pass) {
  ToneQueue queue;
  TimelineToneOutput clock(queue);
  MusicPlayer player(queue, clock);
  PlayPass(player, settings, pass);
  clock.RunUntilIdle();
  return static_cast<double>(clock.EndTick()) * kSecondsPerTick;
}

// Draws the line every tenth of a second from a thread of its own while the pass plays: the
// player waits inside a long note, and the clock on the line should move all the same.
class ProgressRedraw {
 public:
  ProgressRedraw(PlayProgress& progress, const std::atomic<int>& sent)
      : thread_([&progress, &sent, start = std::chrono::steady_clock::now()](std::stop_token stop) {
          std::mutex mutex;
          std::condition_variable_any never;
          std::unique_lock lock(mutex);
          while (!stop.stop_requested()) {
            const std::chrono::duration<double> played = std::chrono::steady_clock::now() - start;
            progress.Show(sent.load(), played.count());
            never.wait_for(lock, stop, kRedrawPeriod, [] { return false; });
          }
        }) {}

 private:
  static constexpr std::chrono::milliseconds kRedrawPeriod{100};
  std::jthread thread_;
};

}  // namespace

int PlayOnce(const CommandLine& command) {
  std::string error;
  const std::optional<SongArgument> song = ReadSongArgument(command.song_path, error);
  if (!song) return ReportFailure(error);
  const std::vector<PassString> pass = SongPass(song->song, command.reverse);
  std::string settings;
  double total_seconds = 0;
  try {
    settings = LoopStartSettings(pass);
    total_seconds = PassSeconds(settings, pass);
  } catch (const PassRefused& refused) {
    return ReportFailure(RefusalLine(command.song_path, refused));
  }

  ToneQueue queue;
  QuietStderr quiet_stderr;  // sound libraries complain there while the device opens
  StartupToneOutput output(queue);
  const std::string no_sound = output.NoSoundReason();
  quiet_stderr.Restore();
  if (!no_sound.empty()) return ReportFailure(no_sound);

  EndProgressOnSignal();
  const int cells = static_cast<int>(pass.size()) - 1;
  PlayProgress progress(isatty(STDERR_FILENO) == 1, cells, total_seconds);
  MusicPlayer player(queue, output);
  std::atomic<int> sent = 0;
  {
    const ProgressRedraw redraw(progress, sent);
    PlayPass(player, settings, pass, [&sent](const PassString& string) {
      if (string.cell != 0) ++sent;
    });
    WaitUntilSilent(queue, output);
    std::this_thread::sleep_for(kDeviceDrain);
  }
  progress.Finish();
  return 0;
}
