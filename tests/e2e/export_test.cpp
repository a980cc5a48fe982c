// lurutin --wav and --midi: one pass of a song written to a file, checked against the rules for
// pitches and durations worked out by hand, and read back by readers of the test's own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../unit/songfile_test_files.h"
#include "export_readers.h"
#include "plain_run.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kRateHz = 48000;

// Lengths, dots, pauses, octave steps, an absolute octave and all three articulations, with a
// legato join of two sounds and a top-octave note whose timer divisor puts it well off its pitch.
const std::string kSong =
    "T125 C4   D8.  P8   >    E16..ML   F2   G    <    MS   A    O6   A#1  MN   B4   P16  ";

struct Part {
  int frequency_hz;  // 0: silence (a rest or a gap)
  uint64_t ticks;
};

// Forwards from "O1 L4 T125" in normal articulation. A part of v units lasts v + v/2 ticks.
const std::vector<Part> kForwardParts = {
    {131, 252},  {0, 36},     // C4: u 192, 7/8 sound, 1/8 gap
    {147, 189},  {0, 27},     // D8.: u 96 + 48
    {0, 144},                 // P8
    {330, 109},  {0, 15},     // E16.. in octave 2: u 48 + 24 + 12
    {349, 576},  {392, 288},  // ML F2 G: legato, no gap, the two sounds joined
    {220, 216},  {0, 72},     // < MS A: staccato 3/4 and 1/4
    {7459, 864}, {0, 288},    // O6 A#1
    {7902, 252}, {0, 36},     // MN B4
    {0, 72},                  // P16
};

// Backwards from "O1" (one step up and one down): every pass after the first starts in the
// articulation the pass before left, legato from ML; the steps are swapped.
const std::vector<Part> kReverseParts = {
    {0, 72},                   // P16
    {247, 288},                // B4 in octave 1, legato
    {233, 1008}, {0, 144},     // MN A#1 in octave 1
    {7040, 252}, {0, 36},      // O6 A
    {6272, 216}, {0, 72},      // MS, ">" at the top octave changes nothing, G
    {5588, 432}, {0, 144},     // F2
    {5274, 126},               // ML E16..
    {0, 144},                  // "<" to octave 5, P8
    {2350, 216}, {2093, 288},  // D8. C4, joined
};

// The first sample of tick k.
uint64_t TickSample(uint64_t tick) {
  return tick * kRateHz * 2048 / 1193180;
}

double SoundingHz(int frequency_hz) {
  return 1193180.0 / (1193180 / frequency_hz);
}

struct Export : testing::Test {
  Export() {
    std::string pattern = (fs::temp_directory_path() / "lurutin-export-XXXXXX").string();
    directory = mkdtemp(pattern.data());
    WriteBytes(directory / "laulu.mus", kSong + "\r\n");
  }
  ~Export() override { fs::remove_all(directory); }

  PlainRun Run(const std::vector<std::string>& arguments) {
    return RunPlain(arguments, {directory, {}});
  }

  fs::path directory;
};

// The frequency from the first to the last zero crossing inside [begin, end), each crossing
// placed between its two samples; and the span it was measured over, in samples.
double MeasuredHz(const std::vector<int16_t>& samples, uint64_t begin, uint64_t end, double& span) {
  double first = -1, last = -1;
  int crossings = 0;
  for (uint64_t i = begin + 1; i < end; ++i) {
    const double a = samples[i - 1], b = samples[i];
    if ((a < 0) == (b < 0)) continue;
    const double at = static_cast<double>(i - 1) + a / (a - b);
    if (crossings++ == 0) first = at;
    last = at;
  }
  span = last - first;
  return crossings > 1 ? (crossings - 1) / 2.0 / (span / kRateHz) : 0;
}

void ExpectParts(const WavFile& wav, const std::vector<Part>& parts) {
  constexpr uint64_t kEdge = 80;  // past the 1.5 ms ramp at a sound's ends
  const std::vector<int16_t>& s = wav.samples;
  uint64_t tick = 1;  // the output takes its first part at the tick after it is set going
  for (uint64_t i = 0; i < TickSample(1); ++i) ASSERT_EQ(s[i], 0) << "before the first part";
  for (size_t p = 0; p < parts.size(); ++p) {
    SCOPED_TRACE("part " + std::to_string(p) + " at tick " + std::to_string(tick));
    const uint64_t begin = TickSample(tick);
    const uint64_t end = TickSample(tick + parts[p].ticks);
    ASSERT_LE(end, s.size());
    if (parts[p].frequency_hz == 0) {
      for (uint64_t i = begin; i < end; ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
    } else {
      const auto loud = [&](uint64_t from, uint64_t to) {
        for (uint64_t i = from; i < to; ++i) {
          if (std::abs(int{s[i]}) > 2000) return true;
        }
        return false;
      };
      EXPECT_TRUE(loud(begin, begin + kEdge)) << "sounds from its first samples";
      EXPECT_TRUE(loud(end - kEdge, end)) << "sounds up to its last samples";
      double span = 0;
      const double measured = MeasuredHz(s, begin + kEdge, end - kEdge, span);
      const double expected = SoundingHz(parts[p].frequency_hz);
      EXPECT_NEAR(measured, expected, expected * 1.5 / span)
          << "nominal " << parts[p].frequency_hz << " Hz";
      // Into a following sound without a ramp or a quiet sample more than an edge takes.
      if (p + 1 < parts.size() && parts[p + 1].frequency_hz != 0) {
        int quiet_run = 0, longest = 0;
        for (uint64_t i = end - kEdge; i < end + kEdge; ++i) {
          quiet_run = std::abs(int{s[i]}) < 2000 ? quiet_run + 1 : 0;
          longest = std::max(longest, quiet_run);
        }
        EXPECT_LE(longest, 2) << "the join at sample " << end;
      }
    }
    tick += parts[p].ticks;
  }
  EXPECT_EQ(s.size(), TickSample(tick)) << "the file ends where the last part ends";
}

TEST_F(Export, WavForwardsHoldsEveryPartToTheSample) {
  const PlainRun run = Run({"--wav", "laulu.wav", "laulu.mus"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  std::string problem;
  const std::optional<WavFile> wav = ReadWav(directory / "laulu.wav", problem);
  ASSERT_TRUE(wav) << problem;
  EXPECT_EQ(wav->format, 1);
  EXPECT_EQ(wav->channels, 1);
  EXPECT_EQ(wav->sample_rate_hz, 48000u);
  EXPECT_EQ(wav->byte_rate, 96000u);
  EXPECT_EQ(wav->block_align, 2);
  EXPECT_EQ(wav->bits_per_sample, 16);
  ExpectParts(*wav, kForwardParts);
  // No sound device was opened and nothing but the WAV file was left.
  EXPECT_FALSE(fs::exists(DiskAudioFile(directory)));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory)) ++files;
  EXPECT_EQ(files, 2);
}

TEST_F(Export, WavReverseSwapsStepsAndKeepsTheLoopsArticulation) {
  const PlainRun run = Run({"--reverse", "--wav=takaperin.wav", "laulu.mus"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string problem;
  const std::optional<WavFile> wav = ReadWav(directory / "takaperin.wav", problem);
  ASSERT_TRUE(wav) << problem;
  ExpectParts(*wav, kReverseParts);
}

std::vector<MidiFileNote> ExpectedNotes(const std::vector<Part>& parts, uint64_t& end_tick) {
  std::vector<MidiFileNote> notes;
  uint64_t tick = 1;
  for (const Part& part : parts) {
    if (part.frequency_hz != 0) {
      const int key =
          static_cast<int>(std::lround(69 + 12 * std::log2(SoundingHz(part.frequency_hz) / 440)));
      notes.push_back({key, tick, tick + part.ticks});
    }
    tick += part.ticks;
  }
  end_tick = tick;
  return notes;
}

TEST_F(Export, MidiNotesStartAndEndOnTheirTicks) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "forwards");
    std::vector<std::string> arguments = {"--midi", "laulu.mid", "laulu.mus"};
    if (reverse) arguments.insert(arguments.begin(), "--reverse");
    const PlainRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string problem;
    const std::optional<MidiFile> midi = ReadMidi(directory / "laulu.mid", problem);
    ASSERT_TRUE(midi) << problem;
    EXPECT_EQ(midi->format, 0);
    EXPECT_EQ(midi->tracks, 1);
    uint64_t end_tick = 0;
    const std::vector<MidiFileNote> expected =
        ExpectedNotes(reverse ? kReverseParts : kForwardParts, end_tick);
    EXPECT_EQ(midi->notes, expected);
    EXPECT_EQ(midi->end_of_track, end_tick);
    // One MIDI tick is one tick of the program's clock: over the longest song of 600 cells (599
    // double-dotted whole notes at tempo 32, 7875 ticks each) the two part by under a millisecond.
    ASSERT_GT(midi->division, 0);
    const double midi_tick_s = midi->tempo_us * 1e-6 / midi->division;
    const double drift_s = std::abs(midi_tick_s - 2048.0 / 1193180) * 599 * 7875;
    EXPECT_LT(drift_s, 1e-3);
  }
}

TEST_F(Export, RefusalsWriteNothing) {
  std::ofstream(directory / "vika.txt", std::ios::binary) << "T125 C4   X    \r\n";
  // Bytes that would reset the terminal and hide what follows, if they reached it as they are.
  std::ofstream(directory / "ohjaus.txt", std::ios::binary) << "T125 \x1b"
                                                               "c   \x1b[8m \r\n";
  // Six steps up: backwards the pass must start in octave 7.
  std::ofstream(directory / "ylos.txt", std::ios::binary)
      << "T125 >    >    >    >    >    >    \r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--wav", "o.wav", "puuttuu.mus"}, "lurutin: puuttuu.mus: File not found (error 53)\n"},
      {{"--midi", "o.mid", "vika.txt"},
       "lurutin: vika.txt: cell 3 \"X    \": Illegal function call (error 5)\n"},
      // Backwards it starts one octave above the top.
      {{"--reverse", "--wav", "o.wav", "ylos.txt"},
       "lurutin: ylos.txt: the pass's opening \"O 7\": Illegal function call (error 5)\n"},
      {{"--wav", "o.wav", "ohjaus.txt"},
       "lurutin: ohjaus.txt: cell 2 \"\\033c   \": Illegal function call (error 5)\n"},
      {{"--play", "ohjaus.txt"},
       "lurutin: ohjaus.txt: cell 2 \"\\033c   \": Illegal function call (error 5)\n"},
      {{"--midi", "o.mid", "\x1b[8mpiilo.mus"},
       "lurutin: \\033[8mpiilo.mus: File not found (error 53)\n"},
      {{"--wav", "puuttuu/o.wav", "laulu.mus"},
       "lurutin: puuttuu/o.wav: cannot create: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const PlainRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error);
    EXPECT_FALSE(fs::exists(directory / "o.wav"));
    EXPECT_FALSE(fs::exists(directory / "o.mid"));
  }
}

// A disk that fills up half way: the old file stays whole and no temporary file is left.
TEST_F(Export, AFullDiskLeavesTheOldFileAndNoTemporaryOne) {
  const fs::path small_directory = directory / "pieni";
  fs::create_directory(small_directory);
  SmallFileSystem small(small_directory.string(), 64 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << "no permission to mount a small file system";
  WriteBytes(small_directory / "laulu.wav", "old");
  // About 1.4 MB of samples.
  std::string long_song = "T125 ";
  for (int i = 0; i < 30; ++i) long_song += "C4   ";
  WriteBytes(directory / "pitka.mus", long_song + "\r\n");
  const PlainRun run = Run({"--wav", "pieni/laulu.wav", "pitka.mus"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lurutin: pieni/laulu.wav: cannot write: No space left on device\n");
  EXPECT_EQ(ReadBytes(small_directory / "laulu.wav"), "old");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(small_directory)) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
