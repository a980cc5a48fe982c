// Gapless playback in real time: a 600-cell song of sixty-fourth notes at tempo 255 played
// through SilentToneOutput while the console draws every highlight on a pseudo-terminal, against
// the same cells sent by a bare loop with no screen at all.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "figures.h"
#include "playback/playback.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "sound/silent_tone_output.h"
#include "sound/tone_queue.h"
#include "terminal/ncurses_terminal.h"
#include "text/random.h"

namespace {

constexpr int16_t kWidth = 5;
constexpr int kCells = 600;
// A whole pass and into the next one, past the end of a pass where no note covers the redraw.
constexpr int kTextsSent = (kCells + 1) + 3;
constexpr int kRepeats = 3;  // the machine is shared: the median of three runs

std::string ShortestNotes() {
  std::string song = MakeCell('T', 255, kWidth);
  for (int i = 1; i < kCells; ++i) AppendCell(song, MakeCell("CDEFGAB"[i % 7], 64, kWidth));
  return song;
}

// Lets the parts still queued play out (a late one counts too), then gives the silence the
// output kept between parts that were meant to join.
int64_t InsertedSilenceTicks(const ToneQueue& queue, const SilentToneOutput& output) {
  while (!queue.Empty() || queue.ReadCounters().ticks_left > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return static_cast<int64_t>(output.IdleTicksBetweenParts());
}

// Presses a key on the terminal once enough cells have gone to the player.
class StoppingPlayer final : public MusicPlayer {
 public:
  StoppingPlayer(ToneQueue& queue, ToneOutput& output, int master_fd, int stop_after)
      : MusicPlayer(queue, output), master_fd_(master_fd), stop_after_(stop_after) {}
  void PlayMusicString(std::string_view text) override {
    if (++sent_ == stop_after_) {
      [[maybe_unused]] const ssize_t written = write(master_fd_, "x", 1);
    }
    MusicPlayer::PlayMusicString(text);
  }

 private:
  int master_fd_;
  int stop_after_;
  int sent_ = 0;
};

enum class Run { BareLoop, Forward, Reverse };

// In the child, on the pseudo-terminal: the inserted silence in ticks.
int64_t Measure(Run run, int master_fd) {
  const std::string song = ShortestNotes();
  ToneQueue queue;
  SilentToneOutput output(queue);
  if (run == Run::BareLoop) {
    MusicPlayer player(queue, output);
    player.PlayMusicString("MF O1 L4 T125");
    for (int sent = 0; sent < kTextsSent; ++sent) {
      const int cell = sent % (kCells + 1);
      player.PlayMusicString(cell == 0 ? "O1 L4 T125" : CellAt(song, cell, kWidth));
    }
    return InsertedSilenceTicks(queue, output);
  }
  StoppingPlayer player(queue, output, master_fd, 1 + kTextsSent);  // after the editor's own
  player.PlayMusicString("MF O1 L4 T125");
  NcursesTerminal terminal;
  Console console(terminal);
  console.SetScreenSize(80, 50);
  Random random;
  ErrorTrap trap(console);
  Program program(console, player, random, trap);
  program.SongString = song;
  run == Run::Forward ? ForwardPlayback(program) : ReversePlayback(program);
  return InsertedSilenceTicks(queue, output);
}

// Runs the measurement in a child on a fresh 80 x 50 pseudo-terminal whose output is read and
// dropped as a terminal would show it; -1 when the child failed.
int64_t MeasureOnTerminal(Run run) {
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 80;
  int master_fd = -1;
  int slave_fd = -1;
  int result_pipe[2];
  if (openpty(&master_fd, &slave_fd, nullptr, nullptr, &size) != 0 || pipe(result_pipe) != 0)
    return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(result_pipe[0]);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (login_tty(slave_fd) != 0) _exit(1);
    const int64_t ticks = Measure(run, master_fd);
    [[maybe_unused]] const ssize_t written = write(result_pipe[1], &ticks, sizeof ticks);
    _exit(0);
  }
  close(slave_fd);
  close(result_pipe[1]);
  int64_t ticks = -1;
  pollfd fds[2] = {{master_fd, POLLIN, 0}, {result_pipe[0], POLLIN, 0}};
  char buffer[65536];
  bool done = false;
  while (!done && poll(fds, 2, 60000) > 0) {
    if (fds[0].revents & POLLIN) {
      if (read(master_fd, buffer, sizeof buffer) <= 0) fds[0].fd = -1;
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      fds[0].fd = -1;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      if (read(result_pipe[0], &ticks, sizeof ticks) != sizeof ticks) ticks = -1;
      done = true;
    }
  }
  if (!done) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(master_fd);
  close(result_pipe[0]);
  return ticks;
}

double MedianOnTerminal(Run run) {
  std::vector<double> ticks;
  for (int i = 0; i < kRepeats; ++i) ticks.push_back(double(MeasureOnTerminal(run)));
  std::sort(ticks.begin(), ticks.end());
  return ticks[kRepeats / 2];
}

}  // namespace

LURUTIN_FIGURE_BENCH(PlaybackBench) {
  const double baseline = MedianOnTerminal(Run::BareLoop);
  std::vector<Figure> figures;
  for (const auto& [run, name] : {std::pair{Run::Forward, "inserted silence, forward playback"},
                                  std::pair{Run::Reverse, "inserted silence, reverse playback"}}) {
    const double ticks = MedianOnTerminal(run);
    figures.push_back(
        {name, ticks, "ticks", "the same texts, no screen", baseline, "0 ticks", ticks == 0});
  }
  return figures;
}
