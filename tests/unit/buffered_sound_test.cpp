// The foreground rule on a sound card: the output renders a buffer at a time and the player only
// runs between two buffers. Whatever the buffer size, the parts must follow each other exactly as
// they do on a clock that the player sees tick by tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "manual_tone_output.h"
#include "rendering_tone_output.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"

namespace {

constexpr int kRateHz = 48000;

// What the playback loops send: one cell at a time, in the foreground. Lengths, dots, rests,
// octave steps, articulations, and cells that queue nothing between notes. Here the player
// answers once per buffer, and the foreground rule keeps only a note or two queued, so a buffer
// must not be longer than about two notes: 2048 samples (43 ms) hold the shortest notes here
// several times. (A sound card's thread can wait for the player within a buffer; the tests of the
// SDL output play these at 4096.)
const std::vector<std::string> kShortNotes = {
    "MF O1 L4 T125", "T125 ", "C4   ", "D8.  ", ">    ", "E16  ", "P8   ", "MS   ", "F4   ",
    "<    ",         "ML   ", "G2   ", "A64  ", "B64  ", "MN   ", "N40  ", "C#32.", "O3   ",
    "T200 ",         "L8   ", "D    ", "P0   ", "E1   ", "ML   ", "F64  ", "G64  ", "A64  ",
    "MS   ",         "B64  ", "C64  ", "MN   ", "D2.. ", "P64  ", "E4   ", "T255 ", "F64  "};
const std::vector<std::string> kLongerNotes = {
    "MF O1 L4 T125", "T125 ", "C4   ", "D8.  ", ">    ", "E16  ", "P8   ", "MS   ", "F4   ",
    "<    ",         "ML   ", "G2   ", "A16  ", "B16. ", "MN   ", "N40  ", "C#16.", "O3   ",
    "T90  ",         "L8   ", "D    ", "P0   ", "E1   ", "ML   ", "F16  ", "G16  ", "A8   ",
    "MS   ",         "B16  ", "C16  ", "MN   ", "D2.. ", "P16  ", "E4   ", "T125 ", "F16  "};

std::vector<int16_t> Rendered(const std::vector<std::string>& cells, size_t buffer_samples) {
  ToneQueue queue;
  RenderingToneOutput output(queue, kRateHz, buffer_samples);
  MusicPlayer player(queue, output);
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& cell : cells) player.PlayMusicString(cell);
  }
  output.RunUntilIdle();
  std::vector<int16_t> samples = output.Samples();
  // From the first sound on: where the first note falls depends on the buffer it starts in.
  samples.erase(samples.begin(),
                std::find_if(samples.begin(), samples.end(), [](int16_t v) { return v != 0; }));
  while (!samples.empty() && samples.back() == 0) samples.pop_back();
  return samples;
}

TEST(BufferedSound, PartsJoinAsOnATickClockWhateverTheBufferSize) {
  // On the tick clock the parts join without a break.
  for (const auto* cells : {&kShortNotes, &kLongerNotes}) {
    ToneQueue queue;
    ManualToneOutput output(queue);
    MusicPlayer player(queue, output);
    for (const std::string& cell : *cells) player.PlayMusicString(cell);
    output.RunUntilIdle();
    ASSERT_GT(output.Taken().size(), 30u);
    uint64_t next_start = output.Taken().front().start_tick;
    for (const TakenPart& taken : output.Taken()) {
      EXPECT_EQ(taken.start_tick, next_start);
      next_start = taken.start_tick + taken.part.duration_ticks;
    }
  }
  struct Case {
    size_t buffer_samples;
    const std::vector<std::string>* cells;
  };
  const Case cases[] = {{256, &kShortNotes},  {300, &kShortNotes},   {512, &kShortNotes},
                        {1024, &kShortNotes}, {2048, &kLongerNotes}, {4096, &kLongerNotes}};
  for (const Case& c : cases) {
    SCOPED_TRACE("buffer of " + std::to_string(c.buffer_samples) + " samples");
    const std::vector<int16_t> tick_by_tick = Rendered(*c.cells, 0);
    ASSERT_FALSE(tick_by_tick.empty());
    const std::vector<int16_t> buffered = Rendered(*c.cells, c.buffer_samples);
    ASSERT_EQ(buffered.size(), tick_by_tick.size()) << "silence was let in between parts";
    const auto differ = std::mismatch(buffered.begin(), buffered.end(), tick_by_tick.begin());
    EXPECT_EQ(differ.first, buffered.end())
        << "first differing sample " << (differ.first - buffered.begin());
  }
}

// A call that waits in the foreground returns a buffer early rather than late, and never with
// more than one note waiting.
TEST(BufferedSound, ForegroundCallReturnsWithAtMostOneNoteWaiting) {
  for (const size_t buffer : {256u, 4096u}) {
    ToneQueue queue;
    RenderingToneOutput output(queue, kRateHz, buffer);
    MusicPlayer player(queue, output);
    player.PlayMusicString("T255 L64 ML");
    for (int i = 0; i < 200; ++i) {
      player.PlayMusicString(i % 2 ? "C" : "E");
      EXPECT_LE(queue.ReadCounters().waiting_note_parts, 1u) << "buffer " << buffer;
    }
    output.RunUntilIdle();
  }
}

}  // namespace
