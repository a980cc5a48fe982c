// Playback in real time through SdlToneOutput and SDL's disk driver, with the console drawing
// every highlight on a pseudo-terminal: the silence let in over a 600-cell song forwards and
// backwards, against the same cells sent by a bare loop in background mode; and how well the red
// cell keeps step with the sound.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/sdl_tone_output.h"
#include "console/console.h"
#include "disk_output.h"
#include "figures.h"
#include "manual_tone_output.h"
#include "playback/playback.h"
#include "rendered_tail.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "song/random.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "terminal/ncurses_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int16_t kWidth = 5;
constexpr int kCells = 600;
// A whole pass and into the next one, past the end of a pass where no note covers the redraw.
constexpr int kTextsSent = (kCells + 1) + 3;

// With 256-sample buffers sixty-fourth notes; with 4096 (85 ms) sixteenths with three cells
// that queue nothing after each, as a note shorter than about half a buffer needs the player to
// answer more than once within a buffer, which a busy machine cannot promise.
std::string SongFor(std::string_view buffer_samples) {
  std::string song = MakeCell('T', 255, kWidth);
  const char* const between[] = {">    ", "MN   ", "<    "};
  for (int i = 1; i < kCells; ++i) {
    if (buffer_samples == "256") {
      AppendCell(song, MakeCell("CDEFGAB"[i % 7], 64, kWidth));
    } else {
      const int step = i % 4;  // 1: a note, then the three cells
      AppendCell(song, step == 1 ? MakeCell("CDEFGAB"[i / 4 % 7], 16, kWidth)
                                 : std::string(between[(step + 2) % 4 % 3]));
    }
  }
  return song;
}

// Lets the parts still queued play out and be rendered (a late one counts too), then gives the
// silence the output let in between parts that were meant to join, in ticks.
int64_t InsertedSilenceTicks(const ToneQueue& queue, const SdlToneOutput& output) {
  while (!queue.Empty() || queue.ReadCounters().ticks_left > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  WaitForTheRenderedTail(output);
  const uint64_t samples = output.SilenceBetweenPartsSamples();
  return static_cast<int64_t>(samples * kTimerClockHz /
                              (uint64_t(output.SampleRateHz()) * kTimerPeriodsPerTick));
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

// Each frame the terminal is given: when, and which of the song's first row of cells is red.
class WatchedTerminal final : public Terminal {
 public:
  struct Frame {
    Clock::time_point at;
    int red_cell;  // counted from 1; 0 when none
  };
  void Present(const Framebuffer& screen, int row, int column, bool visible) override {
    real_.Present(screen, row, column, visible);
    int red = 0;
    for (int cell = 1; cell <= kScreenColumns / kWidth && red == 0; ++cell) {
      if (screen.At(1, (cell - 1) * kWidth + 1).foreground == 4) red = cell;
    }
    frames.push_back({Clock::now(), red});
  }
  void PresentSizeNotice(TerminalSize n, TerminalSize f) override { real_.PresentSizeNotice(n, f); }
  InputEvent ReadEvent(int timeout_ms) override { return real_.ReadEvent(timeout_ms); }
  TerminalSize Size() override { return real_.Size(); }
  void RequestSize(TerminalSize size) override { real_.RequestSize(size); }
  void Beep() override { real_.Beep(); }

  std::vector<Frame> frames;

 private:
  NcursesTerminal real_;
};

enum class Run { BareLoop, Forward, Reverse };

// In the child, on the pseudo-terminal: the inserted silence in ticks.
int64_t MeasureSilence(Run run, const char* buffer_samples, int master_fd) {
  const std::string song = SongFor(buffer_samples);
  ToneQueue queue;
  std::unique_ptr<SdlToneOutput> output = OpenDiskOutput(queue, buffer_samples);
  if (!output) return -1;
  if (run == Run::BareLoop) {
    // The baseline: background mode, where no call waits for the sound.
    MusicPlayer player(queue, *output);
    player.PlayMusicString("MB O1 L4 T125");
    for (int sent = 0; sent < kTextsSent; ++sent) {
      const int cell = sent % (kCells + 1);
      player.PlayMusicString(cell == 0 ? "O1 L4 T125" : CellAt(song, cell, kWidth));
    }
    return InsertedSilenceTicks(queue, *output);
  }
  StoppingPlayer player(queue, *output, master_fd, 1 + kTextsSent);  // after the editor's own
  player.PlayMusicString("MF O1 L4 T125");
  NcursesTerminal terminal;
  Console console(terminal);
  console.SetScreenSize(80, 50);
  Random random;
  ErrorTrap trap(console);
  Program program(console, player, random, trap);
  program.SongString = song;
  run == Run::Forward ? ForwardPlayback(program) : ReversePlayback(program);
  return InsertedSilenceTicks(queue, *output);
}

// In the child: forward playback of quarter notes; every 10 ms of the second pass, is the red
// cell the note being rendered, or the next one once the note is in its last tick or its gap?
// (The output's tick clock runs a buffer ahead of the samples, so the highlight moves up to a
// buffer early.)
// Gives the share in step in millionths.
int64_t MeasureHighlight(int master_fd) {
  constexpr int kNotes = 15;  // one row: header and notes
  std::string song = MakeCell('T', 125, kWidth);
  for (int i = 0; i < kNotes; ++i) AppendCell(song, MakeCell("CDEFGAB"[i % 7], 4, kWidth));
  ToneQueue queue;
  std::unique_ptr<SdlToneOutput> output = OpenDiskOutput(queue, "256");
  if (!output) return -1;
  // Where the output stands over time, read as often as the frames change.
  std::vector<std::pair<Clock::time_point, uint64_t>> rendered;
  std::vector<std::pair<uint64_t, uint64_t>> note_starts;  // sample, count of notes begun
  rendered.reserve(100000);
  std::atomic<bool> done{false};
  std::thread watch([&] {
    uint64_t last_start = ~uint64_t{0};
    while (!done.load()) {
      const uint64_t start = output->LatestPartStartSample();
      if (start != last_start && queue.ReadCounters().ticks_left > 0) {
        last_start = start;
        note_starts.push_back({start, note_starts.size()});
      }
      rendered.push_back({Clock::now(), output->SamplesRendered()});
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  const int stop_after = 1 + 3 * (kNotes + 2);  // three passes
  StoppingPlayer player(queue, *output, master_fd, stop_after);
  player.PlayMusicString("MF O1 L4 T125");
  WatchedTerminal terminal;
  {
    Console console(terminal);
    console.SetScreenSize(80, 50);
    Random random;
    ErrorTrap trap(console);
    Program program(console, player, random, trap);
    program.SongString = song;
    ForwardPlayback(program);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  done.store(true);
  watch.join();

  // Each part as rendered: the sound of a quarter at T125 (252 ticks), then its gap (36 ticks).
  const double rate = output->SampleRateHz();
  const double tick_samples = rate * kTimerPeriodsPerTick / kTimerClockHz;
  std::vector<uint64_t> sound_starts;  // parts alternate: sound, gap
  for (size_t i = 0; i < note_starts.size(); ++i) {
    if (i % 2 == 0) sound_starts.push_back(note_starts[i].first);
  }
  if (sound_starts.size() < 2 * kNotes + 2) return -1;
  // The second pass: notes kNotes to 2 kNotes - 1 (cells 2 to kNotes + 1).
  const uint64_t from = sound_starts[kNotes];
  const uint64_t to = sound_starts[2 * kNotes];
  int64_t in_step = 0;
  int64_t samples = 0;
  size_t frame = 0;
  size_t position = 0;
  for (Clock::time_point t = rendered.front().first; t < rendered.back().first;
       t += std::chrono::milliseconds(10)) {
    while (position + 1 < rendered.size() && rendered[position + 1].first <= t) ++position;
    const uint64_t sample = rendered[position].second;
    if (sample < from || sample >= to) continue;
    while (frame + 1 < terminal.frames.size() && terminal.frames[frame + 1].at <= t) ++frame;
    const int red = terminal.frames[frame].red_cell;
    // The note sounding, counted in the pass from 0.
    size_t note = kNotes;
    while (note + 1 < 2 * kNotes && sound_starts[note + 1] <= sample) ++note;
    const int cell = static_cast<int>(note - kNotes) + 2;
    const bool last_tick_or_gap = sample >= sound_starts[note] + 251 * tick_samples;
    // By the rules, the next pass's redraw stands (nothing red) from the last tick of the
    // second last note, and its header is red while the last note sounds.
    const bool last = cell == kNotes + 1;
    const bool ok = (red == cell && !last) || (last && red == 1) ||
                    (last_tick_or_gap && !last && red == cell + 1) ||
                    (last_tick_or_gap && cell == kNotes && (red == 0 || red == 1)) ||
                    (last_tick_or_gap && last && red == 2);
    in_step += ok ? 1 : 0;
    ++samples;
  }
  return samples == 0 ? -1 : in_step * 1000000 / samples;
}

// In the child: three passes of forward playback of notes of several lengths; for each note
// shown red, how far the frame came before the moment its first sample was heard (negative:
// after). The disk driver plays a buffer from the moment it is handed over, read here from how
// many samples the output has rendered, looked at every 200 microseconds. Gives the median lead,
// the 95th percentile and the largest of the leads and lags, in microseconds, and the share of
// notes within a 60 Hz frame in millionths.
std::vector<int64_t> MeasureHighlightLead(const char* buffer_samples, int master_fd) {
  const char* const notes[] = {"C8", "D16", "E16", "F8.", "G16", "A8", "B4", "C16"};
  constexpr int kNotes = 15;
  constexpr int kPasses = 3;
  std::string song = MakeCell('T', 255, kWidth);
  for (int i = 0; i < kNotes; ++i) {
    std::string cell = notes[i % 8];
    cell.resize(kWidth, ' ');
    AppendCell(song, cell);
  }
  // When each text's first part starts, on virtual time: the texts as playback sends them.
  std::vector<std::string> texts = {"MF T255 P8"};
  for (int pass = 0; pass < kPasses; ++pass) {
    texts.push_back("O1 L4 T125");
    for (int cell = 1; cell <= kNotes + 1; ++cell) texts.push_back(CellAt(song, cell, kWidth));
  }
  std::vector<uint64_t> first_ticks;  // of every text; 0 for one that queues nothing
  {
    ToneQueue queue;
    ManualToneOutput manual(queue);
    MusicPlayer player(queue, manual);
    std::vector<std::pair<uint64_t, bool>> parts;
    for (const std::string& text : texts) {
      const uint64_t before = player.PartsQueued();
      player.PlayMusicString(text);
      parts.push_back({before, player.PartsQueued() != before});
    }
    manual.RunUntilIdle();
    for (const auto& [first, queued] : parts) {
      first_ticks.push_back(queued ? manual.Taken()[first].start_tick : 0);
    }
  }

  ToneQueue queue;
  std::unique_ptr<SdlToneOutput> output = OpenDiskOutput(queue, buffer_samples);
  if (!output) return {};
  std::vector<std::pair<Clock::time_point, uint64_t>> handed;
  handed.reserve(200000);
  std::atomic<bool> done{false};
  std::thread watch([&] {
    uint64_t last = ~uint64_t{0};
    while (!done.load()) {
      const uint64_t now = output->SamplesRendered();
      if (now != last) handed.push_back({Clock::now(), now});
      last = now;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // The editor's own string, the rest that keeps the device awake, then the passes.
  StoppingPlayer player(queue, *output, master_fd, 2 + kPasses * (kNotes + 2));
  player.PlayMusicString("MF O1 L4 T125");
  WatchedTerminal terminal;
  {
    Console console(terminal);
    console.SetScreenSize(80, 50);
    Random random;
    ErrorTrap trap(console);
    Program program(console, player, random, trap);
    program.SongString = song;
    player.PlayMusicString(texts[0]);
    ForwardPlayback(program);
  }
  WaitForTheRenderedTail(*output);
  done.store(true);
  watch.join();

  const double rate = output->SampleRateHz();
  const uint64_t buffer = static_cast<uint64_t>(output->BufferSamples());
  const uint64_t origin = output->FirstPartStartSample();
  uint64_t origin_tick = 0;
  while (TickStartSample(origin_tick, output->SampleRateHz()) < origin) ++origin_tick;
  // When the device plays a sample: its buffer's hand-over, and its place in the buffer.
  const auto heard = [&](uint64_t sample) -> std::optional<Clock::time_point> {
    const uint64_t buffer_end = (sample / buffer + 1) * buffer;
    const auto at = std::find_if(handed.begin(), handed.end(),
                                 [&](const auto& h) { return h.second >= buffer_end; });
    if (at == handed.end()) return std::nullopt;
    const double offset_s = double(sample - (buffer_end - buffer)) / rate;
    return at->first +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(offset_s));
  };
  std::vector<double> leads_us;
  size_t frame = 0;
  size_t text = 1;
  for (int pass = 0; pass < kPasses; ++pass) {
    ++text;  // the pass's start
    for (int cell = 1; cell <= kNotes + 1; ++cell, ++text) {
      // The first frame from here on with this cell red; the last cell's red is replaced by the
      // next pass's header at its same moment, and the header sounds nothing.
      size_t found = frame;
      while (found < terminal.frames.size() && terminal.frames[found].red_cell != cell) ++found;
      if (found == terminal.frames.size()) continue;
      frame = found;
      if (cell == 1 || first_ticks[text] == 0) continue;
      const uint64_t sample =
          TickStartSample(origin_tick + first_ticks[text] - first_ticks[0], output->SampleRateHz());
      const std::optional<Clock::time_point> at = heard(sample);
      if (!at) continue;
      leads_us.push_back(
          std::chrono::duration<double, std::micro>(*at - terminal.frames[frame].at).count());
    }
  }
  if (leads_us.size() < 10) return {};
  std::vector<double> sizes;
  int within = 0;
  for (const double lead : leads_us) {
    sizes.push_back(std::abs(lead));
    within += std::abs(lead) <= 16667 ? 1 : 0;
  }
  std::sort(leads_us.begin(), leads_us.end());
  std::sort(sizes.begin(), sizes.end());
  return {static_cast<int64_t>(leads_us[leads_us.size() / 2]),
          static_cast<int64_t>(sizes[sizes.size() * 95 / 100]), static_cast<int64_t>(sizes.back()),
          static_cast<int64_t>(within * 1000000 / static_cast<int64_t>(leads_us.size()))};
}

// Runs `measure` in a child on a fresh 80 x 50 pseudo-terminal whose output is read and dropped
// as a terminal would show it: its `count` values, or -1 for each when the child failed.
std::vector<int64_t> MeasureOnTerminal(
    const std::function<std::vector<int64_t>(int master_fd)>& measure, size_t count) {
  const std::vector<int64_t> failed(count, -1);
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 80;
  int master_fd = -1;
  int slave_fd = -1;
  int result_pipe[2];
  if (openpty(&master_fd, &slave_fd, nullptr, nullptr, &size) != 0 || pipe(result_pipe) != 0)
    return failed;
  const pid_t child = fork();
  if (child == 0) {
    close(result_pipe[0]);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (login_tty(slave_fd) != 0) _exit(1);
    std::vector<int64_t> values = measure(master_fd);
    values.resize(count, -1);
    // One write, far below what a pipe takes at once.
    [[maybe_unused]] const ssize_t written =
        write(result_pipe[1], values.data(), count * sizeof(int64_t));
    _exit(0);
  }
  close(slave_fd);
  close(result_pipe[1]);
  std::vector<int64_t> values = failed;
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
      const ssize_t want = static_cast<ssize_t>(count * sizeof(int64_t));
      if (read(result_pipe[0], values.data(), static_cast<size_t>(want)) != want) values = failed;
      done = true;
    }
  }
  if (!done) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(master_fd);
  close(result_pipe[0]);
  return values;
}

int64_t MeasureOnTerminal(const std::function<int64_t(int master_fd)>& measure) {
  return MeasureOnTerminal([&](int master_fd) { return std::vector<int64_t>{measure(master_fd)}; },
                           1)
      .front();
}

}  // namespace

LURUTIN_FIGURE_BENCH(PlaybackBench) {
  std::vector<Figure> figures;
  for (const char* buffer : {"256", "4096"}) {
    const std::string samples = std::string(buffer) + "-sample buffers";
    const double baseline = double(MeasureOnTerminal(
        [&](int master_fd) { return MeasureSilence(Run::BareLoop, buffer, master_fd); }));
    for (const auto& [run, name] : {std::pair{Run::Forward, "inserted, 600 cells forwards, "},
                                    std::pair{Run::Reverse, "inserted, 600 cells backwards, "}}) {
      const double ticks = double(MeasureOnTerminal(
          [&, run = run](int master_fd) { return MeasureSilence(run, buffer, master_fd); }));
      figures.push_back({name + std::string(buffer), ticks, "ticks", "bare loop, background mode",
                         baseline, "0 ticks", ticks == 0});
    }
  }
  for (const char* buffer : {"256", "1024", "4096"}) {
    const std::vector<int64_t> lead = MeasureOnTerminal(
        [buffer](int master_fd) { return MeasureHighlightLead(buffer, master_fd); }, 4);
    const std::string where = std::string(", ") + buffer + "-sample buffers";
    const double buffer_ms = std::stoi(buffer) * 1000.0 / 48000;
    const std::string baseline = "one buffer, the lead of a frame drawn on the clock";
    figures.push_back({"highlight lead over its note heard, median" + where, lead[0] / 1e3, "ms",
                       baseline, buffer_ms, "-", lead[0] != -1});
    figures.push_back({"highlight lead or lag, 95th percentile" + where, lead[1] / 1e3, "ms",
                       baseline, buffer_ms, "-", lead[1] >= 0});
    figures.push_back({"highlight lead or lag, largest" + where, lead[2] / 1e3, "ms", baseline,
                       buffer_ms, "-", lead[2] >= 0});
    figures.push_back({"notes shown within a 60 Hz frame of their sound" + where, lead[3] / 1e4,
                       "%", "every note", 100, ">= 99 %", lead[3] >= 990000});
  }
  const double in_step = double(MeasureOnTerminal(MeasureHighlight)) / 1e4;
  figures.push_back({"highlight in step with the sound rendered", in_step, "%",
                     "every 10 ms sample", 100, ">= 99 %", in_step >= 99});
  return figures;
}
