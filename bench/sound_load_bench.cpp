// Sound under load: a song of short notes at T255 mixing rests, the three articulations, dots and
// octave steps, played one cell a call in the foreground as playback sends it, captured through
// SDL's disk driver. The dips and the silence let in are read from the captured samples against
// the same song rendered without a buffer; five runs for each buffer size, on the machine as it
// is and with every core busy.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/sdl_tone_output.h"
#include "busy_cores.h"
#include "figures.h"
#include "rendered_tail.h"
#include "rendering_tone_output.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "sound/wait_until_silent.h"
#include "sound_flaws.h"

namespace {

constexpr int kRateHz = 48000;
constexpr int kRuns = 5;

// The shortest notes each buffer size carries: a note to about two buffers at 256 samples, one
// at 1024 and two thirds of one at 4096.
std::vector<std::string> SongCells(const std::string& length) {
  std::vector<std::string> cells = {"MF O1 L4 T125", "T255 "};
  const std::string pattern[] = {"C" + length,
                                 "D" + length + ".",
                                 "MS",
                                 "E" + length,
                                 "F" + length,
                                 ">",
                                 "P" + length,
                                 "ML",
                                 "G" + length,
                                 "A" + length,
                                 "B" + length + "..",
                                 "<",
                                 "MN",
                                 "N30"};
  for (int i = 0; i < 120; ++i) cells.push_back(pattern[i % std::size(pattern)]);
  return cells;
}

std::vector<int16_t> Meant(const std::vector<std::string>& cells) {
  ToneQueue queue;
  RenderingToneOutput output(queue, kRateHz);
  MusicPlayer player(queue, output);
  for (const std::string& cell : cells) player.PlayMusicString(cell);
  output.RunUntilIdle();
  return FromFirstToLastSound(output.Samples());
}

// One run through the disk driver into a file of its own; nothing when no device opened.
std::optional<SoundFlaws> Run(const std::vector<std::string>& cells, const char* buffer,
                              const std::vector<int16_t>& meant) {
  char directory[] = "/tmp/lurutin_load_XXXXXX";
  if (!mkdtemp(directory)) return std::nullopt;
  const std::string path = std::string(directory) + "/sound.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  setenv("SDL_AUDIO_SAMPLES", buffer, 1);
  bool opened = false;
  {
    ToneQueue queue;
    std::string error;
    std::unique_ptr<SdlToneOutput> output = SdlToneOutput::Open(queue, {}, error);
    unsetenv("SDL_AUDIO_SAMPLES");
    if (output) {
      opened = true;
      MusicPlayer player(queue, *output);
      for (const std::string& cell : cells) player.PlayMusicString(cell);
      WaitUntilSilent(queue, *output);
      WaitForTheRenderedTail(*output);
    } else {
      std::fprintf(stderr, "no SDL disk device: %s\n", error.c_str());
    }
  }  // closing the device finishes the file
  std::optional<SoundFlaws> flaws;
  if (opened) flaws = FindFlaws(FromFirstToLastSound(ReadRawSamples(path)), meant);
  unlink(path.c_str());
  rmdir(directory);
  return flaws;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

LURUTIN_FIGURE_BENCH(SoundUnderLoad) {
  struct Case {
    const char* buffer;
    const char* length;
  };
  const Case cases[] = {{"256", "64"}, {"1024", "32"}, {"4096", "16"}};
  std::vector<Figure> figures;
  for (const Case& c : cases) {
    const std::vector<std::string> cells = SongCells(c.length);
    const std::vector<int16_t> meant = Meant(cells);
    for (const bool busy : {false, true}) {
      std::vector<double> dips;
      std::vector<double> silence_ms;
      {
        std::optional<BusyCores> load;
        if (busy) load.emplace();
        for (int run = 0; run < kRuns; ++run) {
          const std::optional<SoundFlaws> flaws = Run(cells, c.buffer, meant);
          if (!flaws) return {{"sound under load", 0, "-", "-", 0, "a disk device", false}};
          dips.push_back(flaws->dips);
          silence_ms.push_back(flaws->silent_samples * 1000.0 / kRateHz);
        }
      }
      const std::string where = std::string(", ") + c.buffer + (busy ? ", cores busy" : ", as is");
      const double worst_dips = *std::max_element(dips.begin(), dips.end());
      const double worst_ms = *std::max_element(silence_ms.begin(), silence_ms.end());
      figures.push_back({"dips at joins" + where, worst_dips, "dips", "median of 5", Median(dips),
                         "0 dips", worst_dips == 0});
      figures.push_back({"silence let in" + where, worst_ms, "ms", "median of 5",
                         Median(silence_ms), "0 ms", worst_ms == 0});
    }
  }
  return figures;
}

namespace {

// The heaviest case: a legato song of sixty-fourths at T255 (7 ticks, 12 ms), no gap after any
// note, with octave steps, articulations and rests between notes, so the player has only a note's
// last tick to answer, at 256-sample buffers (5.3 ms), with two busy loops on every core.
std::vector<std::string> LegatoCells() {
  const char* const pattern[] = {"C", "D.", "MS", "E",   "ML", "F",   "<", "G",
                                 ">", "A",  "MN", "B..", "ML", "P64", "<", "C#"};
  std::vector<std::string> cells = {"MF O1 L4 T125", "T255 ML L64"};
  for (int i = 0; i < 96; ++i) cells.push_back(pattern[i % std::size(pattern)]);
  return cells;
}

struct FlawCount {
  int runs_with_flaws = 0;
  int flaws = 0;
};

std::optional<FlawCount> FlawsIn(int runs, int busy_loops_per_core) {
  const std::vector<std::string> cells = LegatoCells();
  const std::vector<int16_t> meant = Meant(cells);
  std::vector<std::unique_ptr<BusyCores>> load;
  for (int i = 0; i < busy_loops_per_core; ++i) load.push_back(std::make_unique<BusyCores>());
  FlawCount count;
  for (int run = 0; run < runs; ++run) {
    const std::optional<SoundFlaws> flaws = Run(cells, "256", meant);
    if (!flaws) return std::nullopt;
    const int found = flaws->dips + flaws->silences + flaws->missing;
    count.flaws += found;
    count.runs_with_flaws += found > 0 ? 1 : 0;
  }
  return count;
}

}  // namespace

LURUTIN_FIGURE_BENCH(SoundUnderHeavyLoad) {
  constexpr int kHeavyRuns = 50;
  const std::optional<FlawCount> quiet = FlawsIn(kHeavyRuns, 0);
  const std::optional<FlawCount> heavy = FlawsIn(kHeavyRuns, 2);
  if (!quiet || !heavy) return {{"sound under heavy load", 0, "-", "-", 0, "a disk device", false}};
  const std::string baseline = "the machine as is, 50 runs";
  return {
      {"runs with flaws of 50, 256 samples, 2 busy loops a core", double(heavy->runs_with_flaws),
       "runs", baseline, double(quiet->runs_with_flaws), "0 runs", heavy->runs_with_flaws == 0},
      {"flaws in 50 runs, 256 samples, 2 busy loops a core", double(heavy->flaws), "flaws",
       baseline, double(quiet->flaws), "0 flaws", heavy->flaws == 0}};
}
