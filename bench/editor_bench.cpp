// The editor loop in the real program on a pseudo-terminal: CPU while idle, the time from a key
// to its cell on the screen, and the bytes and write() calls sent to the terminal per note, per
// playback step and while idle.

#include <dirent.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "editor/redraw.h"
#include "figures.h"
#include "manual_tone_output.h"
#include "program_steps.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "song/random.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "terminal_session.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// CPU time of every thread of a process so far, from the scheduler's own accounting (ns).
double ProcessCpuSeconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double total_ns = 0;
  if (DIR* dir = opendir(tasks.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
      double on_cpu_ns = 0;
      if (schedstat >> on_cpu_ns) total_ns += on_cpu_ns;
    }
    closedir(dir);
  }
  return total_ns / 1e9;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A terminal that takes every frame and never has a key: what a loop without a wait spins on.
class IdleTerminal final : public Terminal {
 public:
  void Present(const Framebuffer& screen, int, int, bool) override { shown_ = screen; }
  void PresentSizeNotice(TerminalSize, TerminalSize) override {}
  InputEvent ReadEvent(int) override { return {}; }
  TerminalSize Size() override { return {80, 50}; }
  void RequestSize(TerminalSize) override {}
  void Beep() override {}

 private:
  Framebuffer shown_;
};

// The editor's pass without the idle wait, on the new song, for `duration`: CPU / wall time.
double BusyLoopCpuFraction(Clock::duration duration) {
  IdleTerminal terminal;
  Console console(terminal);
  ToneQueue queue;
  ManualToneOutput output(queue);
  MusicPlayer player(queue, output);
  Random random;
  ErrorTrap trap(console);
  Program program(console, player, random, trap);
  program.SongString = NewSongHeader(program.CellWidth);
  const double cpu_start = ThreadCpuSeconds();
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < duration) {
    console.PollKey();
    RedrawEditor(program);
  }
  return (ThreadCpuSeconds() - cpu_start) / Seconds(Clock::now() - start);
}

// A wait's outcome; when it failed, its message (the screen) goes to standard error.
bool Ok(const testing::AssertionResult& result) {
  if (!result) std::fprintf(stderr, "%s\n", result.message());
  return static_cast<bool>(result);
}

bool EditorStarted(TerminalSession& session) {
  return Ok(StartEditor(session)) && Ok(session.WaitForQuiet(Timeout(300)));
}

// Sixty-fourth notes, so that a note has ended well before the next key comes.
bool ShortNotes(TerminalSession& session) {
  session.SendKeys("l64\r");
  return Ok(session.WaitForRow(12, "")) && Ok(session.WaitForRow(10, "599" + kCountSuffix)) &&
         Ok(session.WaitForQuiet(Timeout(300)));
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

Figure Failed(const std::string& name) {
  Figure figure;
  figure.name = name + " (could not be measured)";
  figure.met = false;
  return figure;
}

}  // namespace

LURUTIN_FIGURE_BENCH(EditorIdleCpu) {
  const std::string name = "editor idle CPU over 5 s";
  TerminalSession session;
  if (!EditorStarted(session)) return {Failed(name)};
  const double cpu_start = ProcessCpuSeconds(session.Pid());
  const Clock::time_point start = Clock::now();
  session.WaitForQuiet(Timeout(5000), Timeout(5000));
  const double fraction =
      (ProcessCpuSeconds(session.Pid()) - cpu_start) / Seconds(Clock::now() - start);
  session.SendKeys("4");
  session.WaitForExit();

  Figure figure;
  figure.name = name;
  figure.value = fraction * 100;
  figure.unit = "% core";
  figure.baseline = "poll-and-redraw loop, no wait";
  figure.baseline_value = BusyLoopCpuFraction(std::chrono::seconds(2)) * 100;
  figure.goal = "< 2 %";
  figure.met = figure.value < 2;
  return {figure};
}

LURUTIN_FIGURE_BENCH(EditorKeyToScreen) {
  constexpr int kKeys = 100;
  const std::string name = "key to its cell on screen, median of 100";
  std::vector<double> editor_ms;
  {
    TerminalSession session;
    if (!EditorStarted(session) || !ShortNotes(session)) return {Failed(name)};
    for (int i = 0; i < kKeys; ++i) {
      const Clock::time_point start = Clock::now();
      session.SendKeys("c");
      if (!Ok(session.WaitUntil([&] { return session.TextAt(1, 6, 3) == "C64"; },
                                "the new cell"))) {
        return {Failed(name)};
      }
      editor_ms.push_back(Seconds(Clock::now() - start) * 1000);
      session.SendKeys("\x7f");
      if (!Ok(session.WaitUntil([&] { return session.TrimmedRow(1) == "T125"; },
                                "the cell gone"))) {
        return {Failed(name)};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the note's 27 ms are over
    }
    session.SendKeys("4");
    session.WaitForExit();
  }

  // The same keys echoed by the pseudo-terminal itself, with nothing in between.
  std::vector<double> echo_ms;
  {
    SessionOptions options;
    options.program = "/bin/cat";
    TerminalSession session(options);
    for (int i = 0; i < kKeys; ++i) {
      const int row = i / 80 + 1;
      const int column = i % 80 + 1;
      const Clock::time_point start = Clock::now();
      session.SendKeys("c");
      if (!Ok(session.WaitUntil([&] { return session.TextAt(row, column, 1) == "c"; }, "echo"))) {
        break;
      }
      echo_ms.push_back(Seconds(Clock::now() - start) * 1000);
    }
  }

  Figure figure;
  figure.name = name;
  figure.value = Median(editor_ms);
  figure.unit = "ms";
  figure.baseline = "pty echo of the same key";
  figure.baseline_value = echo_ms.empty() ? 0 : Median(echo_ms);
  figure.goal = "< 5 ms";
  figure.met = figure.value < 5;
  return {figure};
}

LURUTIN_FIGURE_BENCH(EditorTerminalBytes) {
  constexpr int kNotes = 10;
  const std::string name = "bytes per note key, 300-cell song";
  TerminalSession session;
  if (!EditorStarted(session) || !ShortNotes(session)) return {Failed(name)};
  session.SendKeys(std::string(299, 'c'));
  // 300 cells: the menu row is 22, the count six rows below it.
  if (!Ok(session.WaitForRow(28, "300" + kCountSuffix, Timeout(60000))) ||
      !Ok(session.WaitForQuiet(Timeout(500)))) {
    return {Failed(name)};
  }

  // A whole screen drawn again: the help page, then back to the same song.
  session.SendKeys("1");
  if (!Ok(session.WaitForText(1, "N\x84pp\x84in")) || !Ok(session.WaitForQuiet(Timeout(300)))) {
    return {Failed(name)};
  }
  size_t before = session.BytesReceived();
  WriteCounts writes_before = session.ProgramWrites();
  session.SendKeys("x");
  if (!Ok(session.WaitForRow(28, "300" + kCountSuffix)) ||
      !Ok(session.WaitForQuiet(Timeout(300)))) {
    return {Failed(name)};
  }
  const double full_redraw_bytes = static_cast<double>(session.BytesReceived() - before);
  const double full_redraw_writes =
      static_cast<double>(session.ProgramWrites().calls - writes_before.calls);

  // Each note on the 300-cell song, taken back with Backspace before the next.
  size_t note_bytes = 0;
  uint64_t note_writes = 0;
  for (int i = 0; i < kNotes; ++i) {
    before = session.BytesReceived();
    writes_before = session.ProgramWrites();
    session.SendKeys("c");
    if (!Ok(session.WaitForRow(28, "299" + kCountSuffix)) ||
        !Ok(session.WaitForQuiet(Timeout(200)))) {
      return {Failed(name)};
    }
    note_bytes += session.BytesReceived() - before;
    note_writes += session.ProgramWrites().calls - writes_before.calls;
    session.SendKeys("\x7f");
    if (!Ok(session.WaitForRow(28, "300" + kCountSuffix)) ||
        !Ok(session.WaitForQuiet(Timeout(200)))) {
      return {Failed(name)};
    }
  }
  const double per_note_bytes = static_cast<double>(note_bytes) / kNotes;

  before = session.BytesReceived();
  session.WaitForQuiet(Timeout(2000), Timeout(2000));
  const double idle_bytes = static_cast<double>(session.BytesReceived() - before);
  session.SendKeys("4");
  session.WaitForExit();

  Figure per_note;
  per_note.name = name;
  per_note.value = per_note_bytes;
  per_note.unit = "bytes";
  per_note.baseline = "full redraw of that screen";
  per_note.baseline_value = full_redraw_bytes;
  per_note.goal = "< 35 bytes";
  per_note.met = per_note_bytes < 35;

  Figure writes;
  writes.name = "write() calls per note key";
  writes.value = static_cast<double>(note_writes) / kNotes;
  writes.unit = "writes";
  writes.baseline = "writes of that full redraw";
  writes.baseline_value = full_redraw_writes;
  writes.goal = "1 write";
  writes.met = note_writes == kNotes;

  Figure idle;
  idle.name = "bytes in 2 s of idle editor";
  idle.value = idle_bytes;
  idle.unit = "bytes";
  idle.baseline = "full redraw of that screen";
  idle.baseline_value = full_redraw_bytes;
  idle.goal = "0 bytes";
  idle.met = idle_bytes == 0;
  return {per_note, writes, idle};
}

LURUTIN_FIGURE_BENCH(PlaybackTerminalBytes) {
  constexpr int kCells = 31;  // the header and 30 eighth notes: rows 1 and 2
  constexpr int kFirst = 5;
  constexpr int kLast = 25;  // past the end of row 1
  const std::string name = "bytes per playback step";
  TerminalSession session;
  if (!StartEditor(session)) return {Failed(name)};
  session.SendKeys("l8\r");
  if (!Ok(session.WaitForRow(12, "")) || !Ok(session.WaitForQuiet(Timeout(300)))) {
    return {Failed(name)};
  }
  session.SendKeys(std::string(kCells - 1, 'c'));
  // Two rows of song: the menu starts on row 6, the count five rows below it.
  if (!Ok(session.WaitForRow(11, std::to_string(600 - kCells) + kCountSuffix, Timeout(60000))) ||
      !Ok(session.WaitForQuiet(Timeout(500)))) {
    return {Failed(name)};
  }

  // A whole screen drawn again: the help page, then back to the same song.
  session.SendKeys("1");
  if (!Ok(session.WaitForText(1, "N\x84pp\x84in")) || !Ok(session.WaitForQuiet(Timeout(300)))) {
    return {Failed(name)};
  }
  size_t before = session.BytesReceived();
  WriteCounts writes_before = session.ProgramWrites();
  session.SendKeys("x");
  if (!Ok(session.WaitForRow(11, std::to_string(600 - kCells) + kCountSuffix)) ||
      !Ok(session.WaitForQuiet(Timeout(300)))) {
    return {Failed(name)};
  }
  const double full_redraw_bytes = static_cast<double>(session.BytesReceived() - before);
  const double full_redraw_writes =
      static_cast<double>(session.ProgramWrites().calls - writes_before.calls);

  const auto red = [&](int cell) {
    return session.ForegroundAt((cell - 1) / 16 + 1, (cell - 1) % 16 * 5 + 1) == 4;
  };
  session.SendKeys("q");
  // Each eighth note lasts 240 ms: the highlight stands that long on each cell.
  if (!Ok(session.WaitUntil([&] { return red(kFirst); }, "the first cell measured red"))) {
    return {Failed(name)};
  }
  before = session.BytesReceived();
  writes_before = session.ProgramWrites();
  if (!Ok(session.WaitUntil([&] { return red(kLast); }, "the last cell measured red"))) {
    return {Failed(name)};
  }
  const double steps = kLast - kFirst;
  const double step_bytes = static_cast<double>(session.BytesReceived() - before) / steps;
  const uint64_t step_writes = session.ProgramWrites().calls - writes_before.calls;
  session.SendKeys("x");
  if (!Ok(session.WaitForRow(6, "1. Ohjeet"))) return {Failed(name)};
  session.SendKeys("4");
  session.WaitForExit();

  Figure bytes;
  bytes.name = name;
  bytes.value = step_bytes;
  bytes.unit = "bytes";
  bytes.baseline = "full redraw of that screen";
  bytes.baseline_value = full_redraw_bytes;
  bytes.goal = "< 35 bytes";
  bytes.met = step_bytes < 35;

  Figure writes;
  writes.name = "write() calls per playback step";
  writes.value = static_cast<double>(step_writes) / steps;
  writes.unit = "writes";
  writes.baseline = "writes of that full redraw";
  writes.baseline_value = full_redraw_writes;
  writes.goal = "1 write";
  writes.met = step_writes == kLast - kFirst;
  return {bytes, writes};
}

// With a sound device (SDL's disk driver), the menu and the editor 10 s after the last note: the
// device's thread sleeps through the silence, so the program costs next to nothing. Baseline:
// `sleep 10`, measured over the same seconds as the menu.
LURUTIN_FIGURE_BENCH(IdleCpuWithSound) {
  constexpr auto kIdle = std::chrono::seconds(10);
  SessionOptions options;
  options.audio_driver = "disk";
  TerminalSession session(options);
  if (!Ok(session.WaitForText(2, "*** LURUTIN ***"))) return {Failed("idle CPU with sound")};
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const pid_t sleeper = fork();
  if (sleeper == 0) {
    execlp("sleep", "sleep", "10", static_cast<char*>(nullptr));
    _exit(127);
  }
  double cpu_start = ProcessCpuSeconds(session.Pid());
  Clock::time_point start = Clock::now();
  session.WaitForQuiet(kIdle, kIdle);
  const double menu =
      (ProcessCpuSeconds(session.Pid()) - cpu_start) / Seconds(Clock::now() - start);
  const double sleep_fraction = ProcessCpuSeconds(sleeper) / Seconds(Clock::now() - start);
  waitpid(sleeper, nullptr, 0);

  session.SendKeys("1");
  if (!Ok(session.WaitForText(5, "1. Ohjeet"))) return {Failed("idle CPU with sound")};
  session.SendKeys("c");
  if (!Ok(session.WaitForRow(1, "T125 C4"))) return {Failed("idle CPU with sound")};
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the note is over
  cpu_start = ProcessCpuSeconds(session.Pid());
  start = Clock::now();
  session.WaitForQuiet(kIdle, kIdle);
  const double editor =
      (ProcessCpuSeconds(session.Pid()) - cpu_start) / Seconds(Clock::now() - start);
  session.SendKeys("4");
  session.WaitForExit();

  return {{"idle CPU with sound, menu, 10 s", menu * 100, "% core", "sleep 10",
           sleep_fraction * 100, "< 0.1 %", menu * 100 < 0.1},
          {"idle CPU with sound, editor, 10 s", editor * 100, "% core", "sleep 10",
           sleep_fraction * 100, "< 0.1 %", editor * 100 < 0.1}};
}
