// Playback's highlight against the sound as the device plays it: SDL's disk driver with
// 4096-sample buffers (85 ms), where the tick clock runs far ahead of the samples. Everything is
// counted in the device's samples, never on the clock.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sdl_tone_output.h"
#include "console/console.h"
#include "manual_tone_output.h"
#include "playback/playback.h"
#include "real_time.h"
#include "rendered_tail.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "song/random.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "sound/wait_until_silent.h"

namespace {

constexpr int16_t kWidth = 5;
constexpr uint64_t kBuffer = 4096;
// One frame of a 60 Hz screen, in samples at 48 kHz.
constexpr uint64_t kFrameSamples = 800;

// Which cell of the first row is red in each frame, and how many samples the device had been
// handed by then. Presses a key once the second pass has begun.
class WatchingTerminal final : public Terminal {
 public:
  struct Frame {
    int red_cell;  // from 1; 0 when none
    uint64_t handed;
  };
  WatchingTerminal(const SdlToneOutput& output, int cells) : output_(output), cells_(cells) {}

  void Present(const Framebuffer& screen, int, int, bool) override {
    int red = 0;
    for (int cell = 1; cell <= cells_ && red == 0; ++cell) {
      if (screen.At(1, (cell - 1) * kWidth + 1).foreground == 4) red = cell;
    }
    if (red == 1 && !frames.empty() && frames.back().red_cell > 1) second_pass_ = frames.size();
    frames.push_back({red, output_.SamplesRendered()});
  }
  void PresentSizeNotice(TerminalSize, TerminalSize) override {}
  InputEvent ReadEvent(int) override {
    if (second_pass_ == 0 || key_given_) return {};
    key_given_ = true;
    return {InputEvent::Kind::Key, Key::Byte('x'), ""};
  }
  TerminalSize Size() override { return {80, 50}; }
  void RequestSize(TerminalSize) override {}
  void Beep() override {}

  std::vector<Frame> frames;
  size_t SecondPass() const { return second_pass_; }

 private:
  const SdlToneOutput& output_;
  const int cells_;
  size_t second_pass_ = 0;  // the frame that began it
  bool key_given_ = false;
};

// The strings in the order playback sends them, each with the start tick of its first part
// on virtual time, or none when it queues nothing.
std::vector<std::optional<uint64_t>> FirstTicks(const std::vector<std::string>& texts) {
  ToneQueue queue;
  ManualToneOutput output(queue);
  MusicPlayer player(queue, output);
  std::vector<uint64_t> first_parts;
  std::vector<bool> queued;
  for (const std::string& text : texts) {
    const uint64_t before = player.PartsQueued();
    player.PlayMusicString(text);
    first_parts.push_back(before);
    queued.push_back(player.PartsQueued() != before);
  }
  output.RunUntilIdle();
  std::vector<std::optional<uint64_t>> ticks;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (queued[i]) {
      ticks.push_back(output.Taken()[first_parts[i]].start_tick);
    } else {
      ticks.push_back(std::nullopt);
    }
  }
  return ticks;
}

class HighlightTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    char directory[] = "/tmp/lurutin_highlight_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
    path_ = directory_ + "/sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    setenv("SDL_AUDIO_SAMPLES", std::to_string(kBuffer).c_str(), 1);
  }
  void TearDown() override {
    unlink(path_.c_str());
    rmdir(directory_.c_str());
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIO_SAMPLES");
  }

  std::string directory_;
  std::string path_;
};

// Each cell that sounds turns red no earlier than the first sample of its sound has gone to the
// device, and before the device has been given what comes a frame after it (the disk driver
// takes whole buffers, so a buffer later when that frame ends in the next one). Notes, dots and
// a rest, with cells that queue nothing between them; such a cell is sent in the same tick as
// the note before it, and its red replaces that note's at the same moment.
TEST_F(HighlightTiming, RedCellIsShownWhenItsSoundReachesTheDevice) {
  const std::vector<std::string> cells = {"T255 ", "C8   ", "D16  ", "MS   ", "E16  ",
                                          "P16  ", "F8.  ", ">    ", "G16  ", "ML   ",
                                          "A8   ", "MN   ", "B4   "};
  std::string song;
  for (const std::string& cell : cells) AppendCell(song, cell);
  // What the program sends: a rest that keeps the device awake, the pass's start, the cells.
  std::vector<std::string> texts = {"MF T255 P8", "O1 L4 T125"};
  texts.insert(texts.end(), cells.begin(), cells.end());
  const std::vector<std::optional<uint64_t>> first_ticks = FirstTicks(texts);

  ToneQueue queue;
  std::string error;
  std::unique_ptr<SdlToneOutput> output = SdlToneOutput::Open(queue, {}, error);
  ASSERT_TRUE(output) << error;
  ASSERT_EQ(output->BufferSamples(), static_cast<int>(kBuffer));
  const int rate_hz = output->SampleRateHz();
  ASSERT_EQ(rate_hz, 48000);
  MusicPlayer player(queue, *output);
  WatchingTerminal terminal(*output, static_cast<int>(cells.size()));
  {
    Console console(terminal);
    Random random;
    ErrorTrap trap(console);
    Program program(console, player, random, trap);
    program.SongString = song;
    player.PlayMusicString(texts[0]);
    ForwardPlayback(program);
  }
  WaitUntilSilent(queue, *output);
  WaitForTheRenderedTail(*output);
  ASSERT_GT(terminal.SecondPass(), 0u);
  if (!kRealTimeHolds) return;

  // The device's tick grid: the rest, the first part, began where the output says.
  const uint64_t origin = output->FirstPartStartSample();
  uint64_t origin_tick = 0;
  while (TickStartSample(origin_tick, rate_hz) < origin) ++origin_tick;
  ASSERT_EQ(TickStartSample(origin_tick, rate_hz), origin);
  const auto device_sample = [&](uint64_t virtual_tick) {
    return TickStartSample(origin_tick + virtual_tick - *first_ticks[0], rate_hz);
  };
  int checked = 0;
  for (size_t c = 0; c < cells.size(); ++c) {
    const std::optional<uint64_t> tick = first_ticks[2 + c];
    if (!tick) continue;
    // A cell sent in the same tick as the cell before it replaces that cell's red at the same
    // moment: a cell that queues nothing after a note, the next pass's header after the last.
    const int red_cell = static_cast<int>(c) + 1;
    const auto pass_end = terminal.frames.begin() + static_cast<ptrdiff_t>(terminal.SecondPass());
    const auto frame = std::find_if(terminal.frames.begin(), pass_end,
                                    [&](const auto& f) { return f.red_cell >= red_cell; });
    const uint64_t first_sample = device_sample(*tick);
    EXPECT_GT(frame->handed, first_sample) << "cell " << red_cell << " shown before its sound";
    const uint64_t frame_later = first_sample + kFrameSamples + 1;
    EXPECT_LE(frame->handed, (frame_later + kBuffer - 1) / kBuffer * kBuffer)
        << "cell " << red_cell << " shown more than a frame after its sound";
    ++checked;
  }
  EXPECT_EQ(checked, 8);  // every cell that sounds
}

}  // namespace
