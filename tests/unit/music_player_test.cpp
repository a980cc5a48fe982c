#include "sound/music_player.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "manual_tone_output.h"
#include "sound/tone_queue.h"
#include "text/basic_error.h"
#include "tone_parts.h"

namespace {

std::string Describe(const std::vector<TonePart>& parts) {
  std::string text;
  for (const TonePart& part : parts) {
    text += part.kind == TonePart::Kind::Gap ? " gap " : part.frequency_hz ? " sound " : " rest ";
    text += std::to_string(part.duration_ticks);
    if (part.frequency_hz) text += "@" + std::to_string(part.frequency_hz);
  }
  return text.empty() ? " nothing" : text;
}

// Lists everything a text sounds, and the error it raised (0 for none).
struct Played {
  std::vector<TonePart> parts;
  int error = 0;
};

class PlayerTest : public ::testing::Test {
 protected:
  Played Play(std::string_view text) {
    Played played;
    try {
      player_.PlayMusicString(text);
    } catch (const BasicError& error) {
      played.error = error.number;
    }
    output_.RunUntilIdle();
    for (const TakenPart& taken : output_.Taken()) played.parts.push_back(taken.part);
    output_.ClearTaken();
    return played;
  }

  int ErrorOf(std::string_view text) {
    try {
      player_.PlayMusicString(text);
    } catch (const BasicError& error) {
      return error.number;
    }
    return 0;
  }

  ToneQueue queue_;
  ManualToneOutput output_{queue_};
  MusicPlayer player_{queue_, output_};
};

// At the start values (octave 4, length 4, tempo 120, normal) a quarter note is 200 units: 175 of
// sound held 262 ticks and 25 of gap held 37 ticks.
const TonePart kGapOfQuarter = Gap(37);

TEST_F(PlayerTest, StringsAndTheirParts) {
  struct Case {
    const char* text;
    std::vector<TonePart> parts;
    int error = 0;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {" \t  ", {}},
      // Letters, accidentals, and the octave never left by one.
      {"C", {Sound(262, 1047), kGapOfQuarter}},
      {"c d e f g a b",
       {Sound(262, 1047), kGapOfQuarter, Sound(262, 1175), kGapOfQuarter, Sound(262, 1319),
        kGapOfQuarter, Sound(262, 1397), kGapOfQuarter, Sound(262, 1568), kGapOfQuarter,
        Sound(262, 1760), kGapOfQuarter, Sound(262, 1976), kGapOfQuarter}},
      {"C#D+ A-B-",
       {Sound(262, 1109), kGapOfQuarter, Sound(262, 1245), kGapOfQuarter, Sound(262, 1661),
        kGapOfQuarter, Sound(262, 1865), kGapOfQuarter}},
      {"E#", {}, 5},
      {"B+", {}, 5},
      {"C-", {}, 5},
      {"f-", {}, 5},
      {"C#+", {Sound(262, 1109), kGapOfQuarter}, 5},
      // Lengths, with blanks anywhere, and dots.
      {"C8", {Sound(130, 1047), Gap(18)}},
      {"C 1 6", {Sound(64, 1047), Gap(9)}},
      {"C\t1\t6", {Sound(64, 1047), Gap(9)}},
      {"C0", {Sound(262, 1047), kGapOfQuarter}},
      {"C00004", {Sound(262, 1047), kGapOfQuarter}},
      {"C000004", {}, 5},
      {"C65", {}, 5},
      {"C99999", {}, 5},
      {"C4.", {Sound(393, 1047), Gap(55)}},
      {"C4 . .", {Sound(459, 1047), Gap(64)}},
      {"C4;D", {Sound(262, 1047), kGapOfQuarter, Sound(262, 1175), kGapOfQuarter}},
      {"C;.", {Sound(393, 1047), Gap(55)}},
      {"C;4", {Sound(262, 1047), kGapOfQuarter}, 5},  // the ';' stood for the length
      {"C-4", {}, 5},
      // A point after a note's length is a dot; the digit after it begins no command.
      {"c 1.5", {Sound(1575, 1047), Gap(225)}, 5},
      // Octaves.
      {"O0 C O6 B O2 A",
       {Sound(262, 65), kGapOfQuarter, Sound(262, 7902), kGapOfQuarter, Sound(262, 440),
        kGapOfQuarter}},
      {"O+2 A O- -2 A", {Sound(262, 440), kGapOfQuarter, Sound(262, 440), kGapOfQuarter}},
      {"O-0 C", {Sound(262, 65), kGapOfQuarter}},
      {"O-1", {}, 5},
      {"O7", {}, 5},
      {"O", {}, 5},
      {"OC", {}, 5},
      {"o 1.5", {}, 5},
      {"<C >>C", {Sound(262, 523), kGapOfQuarter, Sound(262, 2093), kGapOfQuarter}},
      {"O0 <C O6 >B", {Sound(262, 65), kGapOfQuarter, Sound(262, 7902), kGapOfQuarter}},
      // Notes by number keep the octave; their own length only after a ';'.
      {"N1 N84 N37;8 C",
       {Sound(262, 65), kGapOfQuarter, Sound(262, 7902), kGapOfQuarter, Sound(130, 523), Gap(18),
        Sound(262, 1047), kGapOfQuarter}},
      {"N0", {Rest(300)}},
      {"N0;8.", {Rest(225)}},
      {"N37.", {Sound(393, 523), Gap(55)}},
      {"N1.5", {Sound(393, 65), Gap(55)}, 5},
      {"N85", {}, 5},
      {"N", {}, 5},
      {"N;4", {}, 5},
      {"N-1", {}, 5},
      {"N1;65", {}, 5},
      // Rests are never split.
      {"P4", {Rest(300)}},
      {"P4.", {Rest(450)}},
      {"P4;.", {Rest(450)}},
      {"P0 P-0.", {}},
      {"P64", {Rest(18)}},
      {"P1.5", {Rest(1800)}, 5},
      {"P", {}, 5},
      {"P65", {}, 5},
      // Default length and tempo, with the smallest parts.
      {"L8 C", {Sound(130, 1047), Gap(18)}},
      {"L64 C", {Sound(15, 1047), Gap(1)}},
      {"L0", {}, 5},
      {"L65", {}, 5},
      {"L", {}, 5},
      {"T255 C T32 C", {Sound(123, 1047), Gap(16), Sound(984, 1047), Gap(139)}},
      {"T31", {}, 5},
      {"T256", {}, 5},
      {"T000120", {}, 5},
      {"T255 L64 C", {Sound(6, 1047)}},  // a gap of 0 units is not queued
      {"t 100.5", {}, 5},
      // Articulation and mode.
      {"MS C", {Sound(225, 1047), Gap(75)}},
      {"ML C", {Sound(300, 1047)}},
      {"m l c mn c", {Sound(300, 1047), Sound(262, 1047), kGapOfQuarter}},
      {"T255 L64 MS C", {Sound(4, 1047), Gap(1)}},
      {"MF MB", {}},
      {"M", {}, 5},
      {"MX", {}, 5},
      {"M 1", {}, 5},
      // Characters that begin no command.
      {"X", {}, 5},
      {"=", {}, 5},
      {"1", {}, 5},
      {".", {}, 5},
      {",", {}, 5},
      {";", {}, 5},
      {"C X", {Sound(262, 1047), kGapOfQuarter}, 5},
      {"\x84", {}, 5},
      {"\xff", {}, 5},
  };
  for (const Case& c : cases) {
    ToneQueue queue;
    ManualToneOutput output(queue);
    MusicPlayer player(queue, output);
    int error = 0;
    try {
      player.PlayMusicString(c.text);
    } catch (const BasicError& raised) {
      error = raised.number;
    }
    output.RunUntilIdle();
    std::vector<TonePart> parts;
    for (const TakenPart& taken : output.Taken()) parts.push_back(taken.part);
    EXPECT_EQ(Describe(parts), Describe(c.parts)) << "text \"" << c.text << "\"";
    EXPECT_EQ(error, c.error) << "text \"" << c.text << "\"";
  }
}

TEST_F(PlayerTest, SettingsStartAtTheirValuesAndAreNeverReset) {
  const PlayerState& state = player_.State();
  EXPECT_EQ(state.octave, 4);
  EXPECT_EQ(state.default_length, 4);
  EXPECT_EQ(state.tempo, 120);
  EXPECT_EQ(state.articulation, PlayerState::Articulation::Normal);
  EXPECT_EQ(state.mode, PlayerState::Mode::Foreground);

  EXPECT_EQ(Play("MF O1 L4 T125").parts.size(), 0u);
  EXPECT_EQ(state.octave, 1);
  EXPECT_EQ(state.tempo, 125);

  // What a text changed before its error stays changed; the faulty command changes nothing.
  EXPECT_EQ(Play("O2 L8 MS T7").error, 5);
  EXPECT_EQ(state.octave, 2);
  EXPECT_EQ(state.default_length, 8);
  EXPECT_EQ(state.tempo, 125);
  EXPECT_EQ(state.articulation, PlayerState::Articulation::Staccato);

  // The next call goes on from there: staccato eighth at tempo 125 and octave 2.
  EXPECT_EQ(Describe(Play("A").parts), Describe({Sound(108, 440), Gap(36)}));
  EXPECT_EQ(Play("t 100.5").error, 5);
  EXPECT_EQ(state.tempo, 100);
  EXPECT_EQ(Play("o 1.5").error, 5);
  EXPECT_EQ(state.octave, 1);
  Play("<<<");
  EXPECT_EQ(state.octave, 0);
  Play("O6 >");
  EXPECT_EQ(state.octave, 6);
  Play("<    ");
  EXPECT_EQ(state.octave, 5);
  Play("MB ML");
  EXPECT_EQ(state.mode, PlayerState::Mode::Background);
  EXPECT_EQ(state.articulation, PlayerState::Articulation::Legato);
}

// A note sent while nothing sounds returns at once; the output takes it at its next tick.
TEST_F(PlayerTest, ForegroundNoteFromSilenceReturnsAtOnce) {
  player_.PlayMusicString("c 4");
  EXPECT_EQ(output_.NowTicks(), 0u);
  output_.RunUntilIdle();
  const std::vector<TakenPart> expected = {{Sound(262, 1047), 1}, {kGapOfQuarter, 263}};
  EXPECT_EQ(output_.Taken(), expected);
}

// Each call returns in the last tick of the part sounding, and the next note follows the earlier
// note's gap without a break.
TEST_F(PlayerTest, ForegroundReturnsInTheLastTickOfThePartSounding) {
  struct Step {
    uint64_t advance_ticks;  // before the call
    const char* text;
    uint64_t returns_at_tick;
  };
  const Step steps[] = {
      {0, "C", 0},    // from silence
      {0, "D", 262},  // C's sound (ticks 1 to 262) in its last tick, D waiting
      {1, "", 299},   // C's gap (263 to 299) in its last tick, D still waiting
      {0, "E", 561},  // D's sound (300 to 561)
      {0, "T120", 561},
  };
  for (const Step& step : steps) {
    output_.AdvanceTicks(step.advance_ticks);
    player_.PlayMusicString(step.text);
    EXPECT_EQ(output_.NowTicks(), step.returns_at_tick) << step.text;
  }
  output_.RunUntilIdle();
  std::vector<uint64_t> starts;
  for (const TakenPart& taken : output_.Taken()) starts.push_back(taken.start_tick);
  EXPECT_EQ(starts, (std::vector<uint64_t>{1, 263, 300, 562, 599, 861}));
}

TEST_F(PlayerTest, ForegroundWithSeveralNotesWaitsForAllButTheLast) {
  // Gaps are not waiting notes: "CD" returns when C's sound ends, D waiting behind C's gap.
  player_.PlayMusicString("CD");
  EXPECT_EQ(output_.NowTicks(), 262u);
  output_.RunUntilIdle();
  // Rests are: the second rest still waits when the first is in its last tick.
  output_.ClearTaken();
  const uint64_t start = output_.NowTicks();
  player_.PlayMusicString("P4 P4");
  EXPECT_EQ(output_.NowTicks() - start, 300u);
}

TEST_F(PlayerTest, QueueFullWaitsForAPartToEndInEitherMode) {
  // Twenty legato notes fit: the call queues them all without any tick passing.
  std::string legato = "MB ML";
  for (int i = 0; i < 20; ++i) legato += " C";
  player_.PlayMusicString(legato);
  EXPECT_EQ(output_.NowTicks(), 0u);
  output_.RunUntilIdle();
  EXPECT_EQ(output_.Taken().size(), 20u);
  output_.ClearTaken();

  // Twenty normal notes are forty parts: the 39th waits for the first part to end at tick 263 (the
  // output, idle when the queue filled, was set going and took it at tick 1). By then two parts
  // have left the queue, so the 40th goes in at once.
  ToneQueue queue;
  ManualToneOutput output(queue);
  MusicPlayer player(queue, output);
  std::string normal = "MB";
  for (int i = 0; i < 20; ++i) normal += " C";
  player.PlayMusicString(normal);
  EXPECT_EQ(output.NowTicks(), 263u);
  output.RunUntilIdle();
  ASSERT_EQ(output.Taken().size(), 40u);
  uint64_t next_start = 1;
  for (const TakenPart& taken : output.Taken()) {
    EXPECT_EQ(taken.start_tick, next_start) << "parts follow each other without a break";
    next_start += taken.part.duration_ticks;
  }
}

TEST_F(PlayerTest, ErrorAfterQueuedNotesStillSoundsThem) {
  EXPECT_EQ(ErrorOf("MB C D X"), 5);
  EXPECT_EQ(output_.NowTicks(), 0u);
  EXPECT_FALSE(output_.Idle());  // set going: what was queued took effect
  output_.RunUntilIdle();
  EXPECT_EQ(output_.Taken().size(), 4u);
}

// Whatever bytes arrive, up to the longest text the program can hold: parts that make sense, or
// error 5, and the call returns.
TEST(PlayerBadInput, AnyBytesGiveSensiblePartsOrErrorFive) {
  constexpr size_t kLongest = 32767;
  std::vector<std::string> texts = {
      "C" + std::string(kLongest - 1, '.'),
      "P1" + std::string(kLongest - 2, '.'),
      "T32 L1 N1;1" + std::string(kLongest - 11, '.'),
      "O" + std::string(kLongest - 1, '0'),
      "N" + std::string(kLongest - 1, '9'),
      "C" + std::string(kLongest - 1, ' '),
      std::string(kLongest - 1, '-') + "1",
      "O" + std::string(kLongest - 2, '-') + "1",
      "M",
      "C M",
      "N",
      "N;",
      "P.",
      "\x80\x81\xfe\xff",
      std::string(kLongest, '\0'),
  };
  std::string notes;
  while (notes.size() + 2 <= kLongest) notes += "C ";
  texts.push_back(notes);
  std::mt19937 random(5);
  const std::string alphabet = "ABCDEFGabcdefgNnPpOoLlTtMm<>#+-.;0123456789 \tFBNLS";
  for (int i = 0; i < 400; ++i) {
    const size_t length = i % 50 == 0 ? kLongest : random() % 300;
    std::string text(length, ' ');
    for (char& c : text) {
      c = i % 2 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    texts.push_back(text);
  }

  // One player for all, as in the program: whatever a text left set carries on to the next.
  ToneQueue queue;
  ManualToneOutput output(queue);
  MusicPlayer player(queue, output);
  for (const std::string& text : texts) {
    const std::string shown = text.substr(0, 30);
    try {
      player.PlayMusicString(text);
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number, 5) << shown;
    }
    output.RunUntilIdle();
    for (const TakenPart& taken : output.Taken()) {
      // The longest part: a whole note at tempo 32 with endless dots, under 9000 ticks.
      EXPECT_GE(taken.part.duration_ticks, 1) << shown;
      EXPECT_LT(taken.part.duration_ticks, 9000) << shown;
      if (taken.part.frequency_hz != 0) {
        EXPECT_GE(taken.part.frequency_hz, 65) << shown;
        EXPECT_LE(taken.part.frequency_hz, 7902) << shown;
      }
    }
    output.ClearTaken();
    const PlayerState& state = player.State();
    EXPECT_LE(state.octave, 6);
    EXPECT_GE(state.default_length, 1);
    EXPECT_LE(state.default_length, 64);
    EXPECT_GE(state.tempo, 32);
  }
}

}  // namespace
