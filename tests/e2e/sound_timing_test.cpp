// What the listener hears, captured through SDL's disk driver from the real program, with the
// buffer sizes a sound server may grant: notes typed in one burst and playback in both directions
// join exactly as the foreground rule says, onset after onset, without a tick let in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "captured_sound.h"
#include "manual_tone_output.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "sound/tone_renderer.h"
#include "terminal_session.h"
#include "text/number_text.h"

namespace {

constexpr int kRateHz = 48000;
constexpr int16_t kWidth = 5;
const char* const kBufferSizes[] = {"256", "4096"};

SessionOptions CapturingSession(const char* buffer_samples) {
  SessionOptions options;
  options.audio_driver = "disk";
  options.environment = {{"SDL_DISKAUDIOFILE", "capture.raw"},  // in the session's directory
                         {"SDL_AUDIO_SAMPLES", buffer_samples}};
  return options;
}

bool ScreenHas(const TerminalSession& session, std::string_view text) {
  for (int row = 1; row <= 50; ++row) {
    if (session.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void StartEditor(TerminalSession& session) {
  ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForText(5, "1. Ohjeet"));
}

void OpenSong(TerminalSession& session, const std::string& song) {
  std::ofstream(session.WorkingDirectory() / "s.mus", std::ios::binary) << song << "\r\n";
  session.SendKeys("3");
  ASSERT_TRUE(session.WaitUntil([&] { return ScreenHas(session, "Anna tiedoston nimi: "); }));
  session.SendKeys("s\r");
  ASSERT_TRUE(session.WaitUntil([&] { return ScreenHas(session, "1) .mus"); }));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitUntil([&] { return ScreenHas(session, "avattu"); }));
  session.SendKeys(" ");
  ASSERT_TRUE(session.WaitForText(1, song.substr(0, 10)));
}

std::uintmax_t CaptureBytes(const TerminalSession& session) {
  std::error_code error;
  const std::uintmax_t size =
      std::filesystem::file_size(session.WorkingDirectory() / "capture.raw", error);
  return error ? 0 : size;
}

// Sound is written as it is rendered: waits until the capture has grown by `samples`.
testing::AssertionResult WaitForCapturedSamples(TerminalSession& session, std::uintmax_t from,
                                                std::uintmax_t samples) {
  return session.WaitUntil([&] { return CaptureBytes(session) >= from + 2 * samples; },
                           "the capture to grow", Timeout(60000));
}

// Ends the program and gives the tones it played.
std::vector<CapturedTone> EndAndListen(TerminalSession& session) {
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  return FindTones(ReadCapturedSamples(session.WorkingDirectory() / "capture.raw"), kRateHz);
}

// Where tones begin (in ticks) when the texts are played one call at a time in the foreground: a
// tone is a run of sounding parts with no silence between them, as the capture shows it.
std::vector<uint64_t> ExpectedOnsets(const std::vector<std::string>& texts) {
  ToneQueue queue;
  ManualToneOutput output(queue);
  MusicPlayer player(queue, output);
  for (const std::string& text : texts) player.PlayMusicString(text);
  output.RunUntilIdle();
  std::vector<uint64_t> onsets;
  bool sounding = false;
  uint64_t next_start = output.Taken().front().start_tick;
  for (const TakenPart& taken : output.Taken()) {
    EXPECT_EQ(taken.start_tick, next_start) << "the ideal itself has a break";
    next_start = taken.start_tick + taken.part.duration_ticks;
    if (taken.part.Sounds() && !sounding) onsets.push_back(taken.start_tick);
    sounding = taken.part.Sounds();
  }
  return onsets;
}

// Every step from one onset to the next is the one the ticks give, to four samples (where the
// capture's onset falls against the tick grid, and a tone that begins at an edge of its wave
// crosses the threshold a sample or two later); a tick is 82 samples.
void ExpectStepsExact(const std::vector<CapturedTone>& tones, const std::vector<uint64_t>& onsets,
                      size_t at_least) {
  ASSERT_GE(tones.size(), at_least);
  ASSERT_GE(onsets.size(), tones.size());
  int wrong = 0;
  for (size_t k = 0; k + 1 < tones.size(); ++k) {
    const double heard = double(tones[k + 1].start) - double(tones[k].start);
    const double ticks = double(TickStartSample(onsets[k + 1], kRateHz)) -
                         double(TickStartSample(onsets[k], kRateHz));
    if (std::abs(heard - ticks) > 4 && ++wrong <= 5) {
      ADD_FAILURE() << "step " << k << ": " << heard << " samples heard, " << ticks
                    << " in the song";
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The texts each pass sends: forwards the reset and the cells, backwards the start octave and the
// cells from the last, octave steps swapped.
std::vector<std::string> PassTexts(const std::string& song, bool forward) {
  std::vector<std::string> texts;
  const int cells = CellCount(song, kWidth);
  if (forward) {
    texts.push_back("O1 L4 T125");
    for (int i = 1; i <= cells; ++i) texts.push_back(CellAt(song, i, kWidth));
    return texts;
  }
  float start_octave = 1;
  for (int i = cells; i >= 1; --i) {
    std::string cell = CellAt(song, i, kWidth);
    if (cell == "<    ") {
      start_octave -= 1;
      cell = ">    ";
    } else if (cell == ">    ") {
      start_octave += 1;
      cell = "<    ";
    }
    texts.push_back(cell);
  }
  texts.insert(texts.begin(), "O" + NumberText(start_octave));
  return texts;
}

std::vector<std::string> Passes(const std::string& song, bool forward, int passes) {
  std::vector<std::string> texts = {"MF O1 L4 T125"};  // the editor's start
  const std::vector<std::string> pass = PassTexts(song, forward);
  for (int i = 0; i < passes; ++i) texts.insert(texts.end(), pass.begin(), pass.end());
  return texts;
}

uint64_t PassTicks(const std::string& song, bool forward) {
  ToneQueue queue;
  ManualToneOutput output(queue);
  MusicPlayer player(queue, output);
  for (const std::string& text : Passes(song, forward, 1)) player.PlayMusicString(text);
  output.RunUntilIdle();
  uint64_t ticks = 0;
  for (const TakenPart& taken : output.Taken()) ticks += taken.part.duration_ticks;
  return ticks;
}

std::string Song(std::initializer_list<const char*> cells) {
  std::string song;
  for (const char* cell : cells) song += cell;
  return song;
}

// Twenty-one notes typed at once: each waits for the one before and follows its gap at once.
TEST(SoundTiming, NotesTypedInOneBurstFollowEachOtherExactly) {
  for (const char* buffer : kBufferSizes) {
    SCOPED_TRACE(std::string("buffer of ") + buffer);
    TerminalSession session(CapturingSession(buffer));
    StartEditor(session);
    const std::string keys = "cdefgabcdefgabcdefgab";
    const std::uintmax_t before = CaptureBytes(session);
    session.SendKeys(keys);
    ASSERT_TRUE(session.WaitUntil([&] { return ScreenHas(session, "578 nuottia"); }));
    ASSERT_TRUE(WaitForCapturedSamples(session, before, TicksToSamples(21 * 288, kRateHz)));
    const std::vector<CapturedTone> tones = EndAndListen(session);
    std::vector<std::string> texts = {"MF O1 L4 T125"};
    for (char key : keys) texts.push_back(std::string(1, key) + " 4");
    ExpectStepsExact(tones, ExpectedOnsets(texts), 21);
    EXPECT_EQ(tones.size(), 21u);
  }
}

// Lengths, dots, pauses, octave steps, the three articulations and a note number, forwards and
// backwards, into the second pass: every onset where the ticks put it.
TEST(SoundTiming, PlaybackOfAMixedSongIsExactInBothDirections) {
  const std::string song =
      Song({"T125 ", "C8   ", "D8.  ", ">    ", "E16  ", "P16  ", "MS   ", "F8   ", "<    ",
            "ML   ", "G16  ", "A16  ", "B8   ", "MN   ", "N40  ", "C16. ", "P8   "});
  for (const bool forward : {true, false}) {
    for (const char* buffer : kBufferSizes) {
      SCOPED_TRACE(std::string(forward ? "forwards" : "backwards") + ", buffer of " + buffer);
      TerminalSession session(CapturingSession(buffer));
      StartEditor(session);
      OpenSong(session, song);
      const std::uintmax_t before = CaptureBytes(session);
      session.SendKeys(forward ? "q" : "w");
      // Into the third pass, then stop.
      ASSERT_TRUE(WaitForCapturedSamples(
          session, before, TicksToSamples(PassTicks(song, forward) * 9 / 4, kRateHz)));
      session.SendKeys("x");
      ASSERT_TRUE(session.WaitUntil([&] { return ScreenHas(session, "1. Ohjeet"); }));
      const std::vector<CapturedTone> tones = EndAndListen(session);
      ExpectStepsExact(tones, ExpectedOnsets(Passes(song, forward, 4)), 13);
    }
  }
}

// A whole pass of 600 cells lasts its ticks to the sample: sixteenth notes (a note to about two
// thirds of a 4096-sample buffer), most cells between them queuing nothing.
TEST(SoundTiming, SixHundredCellPassIsExactToTheTick) {
  std::string song = "T255 MS   ";
  const char* const between[] = {">    ", "MN   ", "<    "};
  for (int i = 0; i < 598; ++i) {
    song += i % 4 == 0 ? MakeCell("CDEFGAB"[i / 4 % 7], 16, kWidth) : between[i % 4 - 1];
  }
  const uint64_t pass_ticks = PassTicks(song, true);
  const size_t notes = ExpectedOnsets(Passes(song, true, 1)).size();
  for (const char* buffer : kBufferSizes) {
    SCOPED_TRACE(std::string("buffer of ") + buffer);
    TerminalSession session(CapturingSession(buffer));
    StartEditor(session);
    OpenSong(session, song);
    const std::uintmax_t before = CaptureBytes(session);
    session.SendKeys("q");
    ASSERT_TRUE(WaitForCapturedSamples(session, before, TicksToSamples(pass_ticks + 600, kRateHz)));
    session.SendKeys("x");
    ASSERT_TRUE(session.WaitUntil([&] { return ScreenHas(session, "1. Ohjeet"); }));
    const std::vector<CapturedTone> tones = EndAndListen(session);
    ASSERT_GT(tones.size(), notes);
    ExpectStepsExact(tones, ExpectedOnsets(Passes(song, true, 2)), notes + 1);
    // The second pass begins with tone `notes`: a whole pass, onset to onset.
    const double pass_heard = double(tones[notes].start) - double(tones[0].start);
    EXPECT_NEAR(pass_heard, double(TicksToSamples(int(pass_ticks), kRateHz)), 4);
  }
}

}  // namespace
