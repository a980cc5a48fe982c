// Sound through SDL for real: captured with SDL's disk driver, which writes what the callback
// renders to a file. That driver paces itself with sleeps, so everything here counts samples and
// never looks at the clock.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/sdl_tone_output.h"
#include "audio/startup_tone_output.h"
#include "busy_cores.h"
#include "manual_tone_output.h"
#include "real_time.h"
#include "rendered_tail.h"
#include "rendering_tone_output.h"
#include "sound/music_player.h"
#include "sound/silent_tone_output.h"
#include "sound/tone_queue.h"
#include "sound/wait_until_silent.h"
#include "sound_flaws.h"

namespace {

class DiskDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    char directory[] = "/tmp/lurutin_sdl_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
    path_ = directory_ + "/sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
  }
  void TearDown() override {
    unlink(path_.c_str());
    rmdir(directory_.c_str());
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }

  std::string directory_;
  std::string path_;
};

TEST_F(DiskDriver, CapturedSoundHasThePitchesAndLengthsOfTheString) {
  const std::string text = "T150 O2 A8 MS O5 A16 ML O6 B8 P16 MN O1 G8";
  std::vector<TakenPart> parts;
  {
    ToneQueue queue;
    ManualToneOutput manual(queue);
    MusicPlayer player(queue, manual);
    player.PlayMusicString(text);
    manual.RunUntilIdle();
    parts = manual.Taken();
  }

  int rate_hz = 0;
  {
    ToneQueue queue;
    std::string error;
    std::unique_ptr<SdlToneOutput> output = SdlToneOutput::Open(queue, {}, error);
    ASSERT_TRUE(output) << error;
    rate_hz = output->SampleRateHz();
    MusicPlayer player(queue, *output);
    player.PlayMusicString(text);
    WaitUntilSilent(queue, *output);
    WaitForTheRenderedTail(*output);
  }  // closing the device finishes the file
  EXPECT_EQ(rate_hz, 48000);
  const std::vector<int16_t> samples = ReadRawSamples(path_);

  // The capture starts with the silence before the string; the first note starts from phase 0,
  // where the square's value is 0, so its first sample may be silent too.
  const auto first_sound =
      std::find_if(samples.begin(), samples.end(), [](int16_t v) { return v; });
  ASSERT_NE(first_sound, samples.end());
  const int64_t origin = first_sound - samples.begin();
  const auto at = [&](uint64_t tick) {
    const uint64_t first_tick = parts.front().start_tick;
    return origin + static_cast<int64_t>((tick - first_tick) * rate_hz * 2048 / 1193180);
  };
  constexpr int64_t kSlack = 3;  // where the capture's origin falls against the tick grid
  for (size_t p = 0; p < parts.size(); ++p) {
    const TonePart& part = parts[p].part;
    const int64_t from = at(parts[p].start_tick);
    const int64_t to = at(parts[p].start_tick + part.duration_ticks);
    ASSERT_LE(to + kSlack, static_cast<int64_t>(samples.size())) << "capture too short";
    const std::string where = "part " + std::to_string(p);
    if (!part.Sounds()) {
      for (int64_t i = from + kSlack; i < to - kSlack; ++i) ASSERT_EQ(samples[i], 0) << where;
      continue;
    }
    const int64_t interior_from = from + 100;
    const int64_t interior_to = to - 100;
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (int64_t i = interior_from + 1; i < interior_to; ++i) {
      if (samples[i - 1] < 0 && samples[i] >= 0) {
        const double crossing = i - 1 + double(-samples[i - 1]) / (samples[i] - samples[i - 1]);
        if (first < 0) first = crossing;
        last = crossing;
        ++crossings;
      }
    }
    const double expected_hz = 1193180.0 / (1193180 / part.frequency_hz);
    ASSERT_GT(crossings, 2) << where;
    EXPECT_NEAR((crossings - 1) * rate_hz / (last - first), expected_hz, expected_hz * 1e-3)
        << where;
    // The sound lasts its whole length: audible right up to its last samples, silent after.
    const auto audible = [&](int64_t a, int64_t b) {
      return std::any_of(samples.begin() + a, samples.begin() + b, [](int16_t v) { return v; });
    };
    EXPECT_TRUE(audible(to - kSlack - 4, to - kSlack)) << where;
    const bool silence_follows = p + 1 == parts.size() || !parts[p + 1].part.Sounds();
    if (silence_follows) {
      EXPECT_FALSE(audible(to + kSlack, to + kSlack + 20)) << where;
    }
  }
}

// One cell at a time in the foreground, as playback sends them: notes in all three
// articulations, dots, rests and cells that queue nothing. With 256-sample buffers the shortest
// notes; with 4096 (85 ms) sixteenths, about two thirds of a buffer each. (Shorter notes need the
// player to answer several last ticks within one buffer, which a busy machine cannot promise.)
std::vector<std::string> Cells(const char* length) {
  std::vector<std::string> cells = {"MF O1 L4 T125", "T255 "};
  const std::string l = length;
  const std::string pattern[] = {"C" + l, "D" + l + ".", "MS",    "E" + l, "F" + l,        ">",
                                 "P" + l, "ML",          "G" + l, "A" + l, "B" + l + "..", "<",
                                 "MN",    "N30"};
  for (int i = 0; i < 120; ++i) cells.push_back(pattern[i % std::size(pattern)]);
  return cells;
}

TEST_F(DiskDriver, ForegroundNotesJoinAsOnATickClockWithEveryBufferSize) {
  for (const auto& [buffer, length] : {std::pair{"256", "64"}, std::pair{"4096", "16"}}) {
    SCOPED_TRACE(std::string("buffer of ") + buffer);
    const std::vector<std::string> cells = Cells(length);
    std::vector<int16_t> expected;
    {
      ToneQueue queue;
      RenderingToneOutput output(queue, 48000);
      MusicPlayer player(queue, output);
      for (const std::string& cell : cells) player.PlayMusicString(cell);
      output.RunUntilIdle();
      expected = FromFirstToLastSound(output.Samples());
    }
    setenv("SDL_AUDIO_SAMPLES", buffer, 1);
    {
      ToneQueue queue;
      std::string error;
      std::unique_ptr<SdlToneOutput> output = SdlToneOutput::Open(queue, {}, error);
      unsetenv("SDL_AUDIO_SAMPLES");
      ASSERT_TRUE(output) << error;
      EXPECT_EQ(output->BufferSamples(), std::stoi(buffer));
      MusicPlayer player(queue, *output);
      for (const std::string& cell : cells) player.PlayMusicString(cell);
      WaitUntilSilent(queue, *output);
      WaitForTheRenderedTail(*output);
    }
    if (!kRealTimeHolds) continue;
    const std::vector<int16_t> captured = FromFirstToLastSound(ReadRawSamples(path_));
    ASSERT_EQ(captured.size(), expected.size()) << "silence was let in between parts";
    const auto differ = std::mismatch(captured.begin(), captured.end(), expected.begin());
    EXPECT_EQ(differ.first, captured.end())
        << "first differing sample " << (differ.first - captured.begin());
  }
}

// The texts played one call each in the foreground, through the disk driver with buffers of
// `buffer` samples and through the same renderer without a buffer (the song as meant): both
// trimmed to their sound.
struct Heard {
  std::vector<int16_t> captured;
  std::vector<int16_t> meant;
};
Heard PlayBothWays(const std::vector<std::string>& texts, const char* buffer,
                   const std::string& path) {
  Heard heard;
  {
    ToneQueue queue;
    RenderingToneOutput output(queue, 48000);
    MusicPlayer player(queue, output);
    for (const std::string& text : texts) player.PlayMusicString(text);
    output.RunUntilIdle();
    heard.meant = FromFirstToLastSound(output.Samples());
  }
  setenv("SDL_AUDIO_SAMPLES", buffer, 1);
  {
    ToneQueue queue;
    std::string error;
    std::unique_ptr<SdlToneOutput> output = SdlToneOutput::Open(queue, {}, error);
    unsetenv("SDL_AUDIO_SAMPLES");
    EXPECT_TRUE(output) << error;
    if (!output) return heard;
    MusicPlayer player(queue, *output);
    for (const std::string& text : texts) player.PlayMusicString(text);
    WaitUntilSilent(queue, *output);
    WaitForTheRenderedTail(*output);
  }
  heard.captured = FromFirstToLastSound(ReadRawSamples(path));
  return heard;
}

// A legato song whose notes have no gap after them, with rests between some, and octave steps and
// articulations that queue nothing between others, so the player has only a note's last tick to
// answer. With every core busy, what is heard has a dip nowhere and every silence of its rest's
// length.
TEST_F(DiskDriver, UnderLoadLegatoJoinsStaySeamlessAndRestsKeepTheirLength) {
  const char* const pattern[] = {"C", ">", "D.", "ML", "E",    "P64", "<",   "F",
                                 "G", "<", ">",  "A",  "P32.", "B",   "N30", ">"};
  std::vector<std::string> texts = {"MF O1 L4 T125", "T255 ML"};
  for (int i = 0; i < 160; ++i) texts.push_back(pattern[i % std::size(pattern)]);
  struct Case {
    const char* buffer;
    const char* length;
  };
  for (const Case& c : {Case{"1024", "L32"}, Case{"4096", "L16"}}) {
    SCOPED_TRACE(std::string("buffer of ") + c.buffer);
    texts[1] = std::string("T255 ML ") + c.length;
    Heard heard;
    {
      const BusyCores busy;
      heard = PlayBothWays(texts, c.buffer, path_);
    }
    if (!kRealTimeHolds) continue;
    const SoundFlaws flaws = FindFlaws(heard.captured, heard.meant);
    EXPECT_TRUE(flaws.None()) << flaws.dips << " dips, " << flaws.silences << " silences ("
                              << flaws.silent_samples << " samples), " << flaws.missing
                              << " missing; first: " << flaws.first;
    EXPECT_EQ(heard.captured.size(), heard.meant.size());
  }
}

// Each thread's blocked signals, from /proc: the first is the program's own thread.
std::vector<std::pair<int, uint64_t>> BlockedSignalsByThread() {
  std::vector<std::pair<int, uint64_t>> threads;
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigBlk:")) {
        threads.emplace_back(std::stoi(entry->d_name), std::stoull(line.substr(7), nullptr, 16));
      }
    }
  }
  closedir(tasks);
  std::sort(threads.begin(), threads.end());
  return threads;
}

// The program's handlers restore the terminal; a break or a resize must reach its thread, not
// the audio callback's or the silent clock's (or those a sound server's client library starts).
TEST_F(DiskDriver, SoundThreadsLeaveTheProgramsSignalsToIt) {
  ToneQueue queue;
  StartupToneOutput sdl(queue);
  ASSERT_EQ(sdl.NoSoundReason(), "");
  ToneQueue silent_queue;
  SilentToneOutput silent(silent_queue);
  silent.Start();
  const auto threads = BlockedSignalsByThread();
  ASSERT_GE(threads.size(), 3u);
  const auto bit = [](int signal_number) { return uint64_t{1} << (signal_number - 1); };
  const uint64_t program_signals = bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP) | bit(SIGWINCH);
  EXPECT_EQ(threads[0].second & program_signals, 0u) << "the program's thread";
  for (size_t i = 1; i < threads.size(); ++i) {
    EXPECT_EQ(threads[i].second & program_signals, program_signals)
        << "thread " << threads[i].first;
  }
}

class StartupFallback : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

// Without a device that plays, the program still keeps time and says why it had no sound.
TEST_F(StartupFallback, NoUsableDriverMeansTheSilentClockAndAReason) {
  struct Case {
    const char* driver;
    const char* reason_holds;
  };
  const Case cases[] = {
      {"dummy", "dummy"},
      {"no_such_driver", "SDL: "},
  };
  for (const Case& c : cases) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    ToneQueue queue;
    StartupToneOutput output(queue);
    MusicPlayer player(queue, output);
    player.PlayMusicString("T255 L64 C D E");
    WaitUntilSilent(queue, output);
    EXPECT_EQ(queue.PartsEnded(), 3u) << c.driver;
    const std::string reason = output.NoSoundReason();
    EXPECT_NE(reason.find("no sound device could be opened"), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.reason_holds), std::string::npos) << reason;
  }
}

TEST_F(DiskDriver, StartupTakesARealDriverAndHasNothingToSay) {
  ToneQueue queue;
  StartupToneOutput output(queue);
  MusicPlayer player(queue, output);
  player.PlayMusicString("T255 L64 C");
  WaitUntilSilent(queue, output);
  EXPECT_EQ(output.NoSoundReason(), "");
}

// A disk driver writing into a FIFO that nobody reads blocks in its opening for ever: the program
// goes on with the silent clock after a while instead of freezing at its first note.
TEST_F(DiskDriver, OpeningThatBlocksFallsBackToTheSilentClock) {
  const std::string fifo = directory_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
  // In a process of its own, which leaves with the opening still blocked.
  EXPECT_EXIT(
      {
        ToneQueue queue;
        StartupToneOutput output(queue);
        MusicPlayer player(queue, output);
        player.PlayMusicString("T255 L64 C D E");
        WaitUntilSilent(queue, output);
        if (queue.PartsEnded() != 3u) _exit(2);
        if (output.NoSoundReason().find("did not open") == std::string::npos) _exit(3);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
  unlink(fifo.c_str());
}

// A device that stops asking for samples in the middle of a song (here the reader of the FIFO
// stops reading, so the driver blocks in its write): the waits do not hang, the song plays on
// at the same tick timing on the silent clock, and the loss is reported. In a process of its own:
// the lost device stays open for good, and SDL with it.
TEST_F(DiskDriver, DeviceThatStopsCallingBackHandsOverToTheSilentClock) {
  const std::string fifo = directory_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
  EXPECT_EXIT(
      {
        std::atomic<bool> stop_reading{false};
        std::thread reading([&] {
          // Left open at the end: closing would end the stuck write with SIGPIPE.
          const int reader = open(fifo.c_str(), O_RDONLY);
          char buffer[4096];
          while (!stop_reading.load() && read(reader, buffer, sizeof buffer) > 0) {
          }
        });
        ToneQueue queue;
        StartupToneOutput output(queue);
        MusicPlayer player(queue, output);
        player.PlayMusicString("T255 L64 C");
        WaitUntilSilent(queue, output);
        if (!output.NoSoundReason().empty()) _exit(2);
        stop_reading.store(true);
        reading.join();              // the pipe fills and the driver's write blocks
        constexpr int kNotes = 400;  // about 4 s, a pipe's worth and far more
        for (int i = 0; i < kNotes; ++i) player.PlayMusicString(i % 2 ? "C" : "E");
        WaitUntilSilent(queue, output);
        // Sixty-fourths at T255 have no gap: one part a note.
        if (queue.PartsEnded() != 1u + kNotes) _exit(3);
        if (output.SoundLostReason().find("stopped taking samples") == std::string::npos) {
          _exit(4);
        }
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
  unlink(fifo.c_str());
}

// A bench or test may want the dummy driver's timing on purpose.
TEST_F(StartupFallback, DummyDriverWhenAskedFor) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ToneQueue queue;
  std::string error;
  std::unique_ptr<SdlToneOutput> refused = SdlToneOutput::Open(queue, {}, error);
  EXPECT_FALSE(refused);
  std::unique_ptr<SdlToneOutput> output =
      SdlToneOutput::Open(queue, {.accept_dummy_driver = true}, error);
  ASSERT_TRUE(output) << error;
  MusicPlayer player(queue, *output);
  player.PlayMusicString("T255 L64 C D");
  WaitUntilSilent(queue, *output);
  EXPECT_EQ(queue.PartsEnded(), 2u);
}

}  // namespace

// ALSA's own messages (a machine without a sound card has plenty) never reach standard error,
// also when that is a file.
TEST(AlsaMessages, NeverReachStandardError) {
  char path[] = "/tmp/lurutin-alsa-XXXXXX";
  const int capture = mkstemp(path);
  ASSERT_GE(capture, 0);
  // Where ALSA's default device is PulseAudio's, its client notes its runtime folder in the
  // home's .config: a home of the test's own, not the user's.
  char home[] = "/tmp/lurutin-alsa-home-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  const char* user_home = getenv("HOME");
  const std::string saved_home = user_home ? user_home : "";
  setenv("HOME", home, 1);
  const int saved_stderr = dup(STDERR_FILENO);
  dup2(capture, STDERR_FILENO);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  // Both the first opening and a later one, after SDL has let go of ALSA.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ToneQueue queue;
    std::string error;
    SdlToneOutput::Open(queue, {}, error).reset();
  }
  unsetenv("SDL_AUDIODRIVER");
  if (user_home) {
    setenv("HOME", saved_home.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  std::filesystem::remove_all(home);
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  std::ifstream file(path);
  const std::string written{std::istreambuf_iterator<char>(file), {}};
  close(capture);
  unlink(path);
  EXPECT_EQ(written, "");
}
