// The command line's figures: WAV export speed against sox rendering a square wave of the same
// length, and the start-up of `lurutin --help` against `true`, each measured in the same run.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "figures.h"

// Times whole child processes by wall clock and reports the medians as two rows of figures.
// RunSeconds starts a command and turns any failure into a negative time, so the benchmark can
// tell a failed run from a fast one. The first export has to finish before the first sox run,
// because the size of its file gives the length sox is told to render. All files live in a Scratch
// folder that goes when the benchmark returns.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the program with its output thrown away; the seconds it took, or -1 when it failed.
double RunSeconds(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow the strings in `arguments`, which outlive the child's start; the cast is
  // there because posix_spawnp takes non-const char pointers.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.data()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, and there is no child to wait for then.
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Takes a copy because nth_element reorders it; the list must not be empty. Of 5 values it gives
// the third smallest, of 50 the upper of the two middle ones.
double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "lurutin-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

}  // namespace

LURUTIN_FIGURE_BENCH(CommandLineBench) {
  Scratch scratch;
  // 599 quarter notes at tempo 125 over four octaves: about five minutes of sound.
  std::string song = "T125 ";
  const char* cells[] = {"C4   ", "E4   ", "G4   ", ">    ", "C4   ", "<    "};
  for (int i = 0; i < 599; ++i) song += cells[i % 6];
  const fs::path song_path = scratch.path / "pitka.mus";
  std::ofstream(song_path, std::ios::binary) << song << "\r\n";
  const std::string wav = (scratch.path / "lurutin.wav").string();
  const std::string sox_wav = (scratch.path / "sox.wav").string();

  constexpr int kRuns = 5;
  std::vector<double> lurutin_s, sox_s;
  double audio_s = 0;
  for (int i = 0; i < kRuns; ++i) {  // interleaved, so both see the same machine
    lurutin_s.push_back(RunSeconds({LURUTIN_BINARY, "--wav", wav, song_path.string()}));
    // Takes off a 44-byte header, then counts 2 bytes a sample at 48000 samples a second:
    // 28,800,044 bytes make 300 s.
    if (i == 0 && fs::exists(wav)) audio_s = (fs::file_size(wav) - 44) / 2.0 / 48000;
    sox_s.push_back(RunSeconds({"sox", "-n", "-r", "48000", "-b", "16", "-c", "1", sox_wav, "synth",
                                std::to_string(audio_s), "square", "440"}));
  }
  // One failed run voids the rate, since its -1 would otherwise sort as the fastest time.
  const bool exported =
      std::none_of(lurutin_s.begin(), lurutin_s.end(), [](double s) { return s < 0; }) &&
      audio_s > 0;
  const bool sox_ran = std::none_of(sox_s.begin(), sox_s.end(), [](double s) { return s < 0; });
  const double lurutin_rate = exported ? audio_s / Median(lurutin_s) : 0;
  const double sox_rate = sox_ran ? audio_s / Median(sox_s) : 0;

  constexpr int kStarts = 50;
  std::vector<double> help_ms, true_ms;
  for (int i = 0; i < kStarts; ++i) {
    // A failed start becomes -1000 ms, which the `help > 0` test below turns down if it reaches
    // the median.
    help_ms.push_back(RunSeconds({LURUTIN_BINARY, "--help"}) * 1000);
    true_ms.push_back(RunSeconds({"true"}) * 1000);
  }
  const double help = Median(help_ms);
  const double true_start = Median(true_ms);

  return {
      {"WAV export, s of audio per s (median of 5)", lurutin_rate, "x",
       "sox square wave, same length", sox_rate, "> sox",
       exported && sox_ran && lurutin_rate > sox_rate},
      {"lurutin --help start-up (median of 50)", help, "ms", "true start-up", true_start,
       "< true + 5 ms", help > 0 && help < true_start + 5},
  };
}
