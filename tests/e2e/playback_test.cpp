// Playback in the real program: the highlight on screen, the key that stops it, errors from
// opened songs, and what is heard, captured through SDL's disk driver.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "captured_sound.h"
#include "program_steps.h"
#include "terminal_session.h"

namespace {

// Opens `contents` as the song s.mus; `next_key` ends the confirmation and is the editor's next
// command.
void OpenSong(TerminalSession& session, std::string_view contents, std::string_view next_key) {
  std::ofstream(session.WorkingDirectory() / "s.mus", std::ios::binary) << contents;
  session.SendKeys("3");
  ASSERT_TRUE(session.WaitForTextAnywhere("Anna tiedoston nimi: "));
  session.SendKeys("s\r");
  ASSERT_TRUE(session.WaitForTextAnywhere("1) .mus"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForTextAnywhere("Tiedosto s.mus avattu"));
  session.SendKeys(next_key);
}

testing::AssertionResult EditorBackWithSong(TerminalSession& session, std::string_view song) {
  return session.WaitUntil(
      [&] {
        return session.RowText(5).starts_with("1. Ohjeet") && session.TrimmedRow(1) == song &&
               session.ForegroundAt(1, 1) == 2;
      },
      "the editor again, its song green");
}

// A song of only the header: every pass shows it red at once, and it stays red until a key.
TEST(Playback, HeaderTurnsRedAndAnyKeyStopsIt) {
  struct Case {
    const char* start;
    const char* extended;  // otherwise "c", which would add a note if it reached the editor
  };
  const Case cases[] = {{"q", nullptr}, {"W", "F1"}, {"Q", "Up"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TerminalSession session;
    ASSERT_TRUE(StartEditor(session));
    session.SendKeys(c.start);
    ASSERT_TRUE(session.WaitUntil(
        [&] {
          return session.ForegroundAt(1, 1) == 4 && session.TrimmedRow(1) == "T125" &&
                 session.TrimmedRow(5).empty();
        },
        "the header red on a cleared screen"));
    for (int column = 1; column <= 5; ++column) EXPECT_EQ(session.ForegroundAt(1, column), 4);
    if (c.extended) {
      session.Press(c.extended);
    } else {
      session.SendKeys("c");
    }
    ASSERT_TRUE(EditorBackWithSong(session, "T125"));
    EXPECT_TRUE(session.WaitForTextAnywhere("599 nuottia j\x84ljell\x84"));
    session.SendKeys("4");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  }
}

// A key held down: each repeat is one key, so the first stops playback, the next starts reverse
// playback, the one after stops it, and so on; an odd count ends in the editor.
TEST(Playback, HeldKeyStopsAndStartsInTurn) {
  for (const int repeats : {5, 4}) {
    SCOPED_TRACE(repeats);
    TerminalSession session;
    ASSERT_TRUE(StartEditor(session));
    session.SendKeys("q");
    ASSERT_TRUE(session.WaitUntil([&] { return session.TrimmedRow(5).empty(); }, "playback"));
    session.SendKeys(std::string(repeats, 'w'));
    ASSERT_TRUE(session.WaitForQuiet(Timeout(500)));
    if (repeats % 2 == 1) {
      EXPECT_TRUE(EditorBackWithSong(session, "T125"));
    } else {
      EXPECT_TRUE(session.TrimmedRow(5).empty());
      EXPECT_EQ(session.ForegroundAt(1, 1), 4);
    }
  }
}

// A cell the player cannot read ends the program through the error trap, in both directions.
TEST(Playback, UnreadableCellOfAnOpenedSongIsErrorFive) {
  for (const char* start : {"q", "w"}) {
    SCOPED_TRACE(start);
    TerminalSession session;
    ASSERT_TRUE(StartEditor(session));
    OpenSong(session, "T125 C4   X    \r\n", start);
    ASSERT_TRUE(session.WaitForTextAnywhere("VIRHE numero 5! Ohjelma lopetetaan"));
    session.SendKeys(" ");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    EXPECT_TRUE(session.TerminalRestored());
  }
}

// C and D played forwards, twice round: each tone its pitch and length, and between tones only
// the articulation gap, across the end of a pass too.
TEST(Playback, TwoNoteSongSoundsBackToBack) {
  constexpr int kSampleRateHz = 48000;
  SessionOptions options;
  options.audio_driver = "disk";
  options.environment = {{"SDL_DISKAUDIOFILE", "capture.raw"}};  // in the session's directory
  std::vector<int16_t> samples;
  {
    TerminalSession session(options);
    ASSERT_TRUE(StartEditor(session));
    session.SendKeys("cd");
    ASSERT_TRUE(session.WaitForText(1, "T125 C4   D4"));
    session.SendKeys("q");
    // Follow the highlight round on the states that stand for a whole part: C is red while C
    // sounds, the next pass's header while D sounds, then C again. D itself is red only for the
    // moment before the next pass clears the screen, so it cannot be waited for.
    for (int column : {6, 1, 6}) {
      const std::string where = "column " + std::to_string(column);
      ASSERT_TRUE(session.WaitUntil([&] { return session.ForegroundAt(1, column) == 4; },
                                    "the highlight at " + where));
      ASSERT_TRUE(session.WaitUntil([&] { return session.ForegroundAt(1, column) != 4; },
                                    "the highlight moving on from " + where));
    }
    session.SendKeys("x");
    ASSERT_TRUE(EditorBackWithSong(session, "T125 C4   D4"));
    // The last note sent sounds on after the stop; let it end before the program does.
    ASSERT_TRUE(session.WaitForQuiet(Timeout(1500)));
    session.SendKeys("4");
    ASSERT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    samples = ReadCapturedSamples(session.WorkingDirectory() / "capture.raw");
  }
  const std::vector<CapturedTone> tones = FindTones(samples, kSampleRateHz);
  // The editor sounds C and D as they are typed; playback then C, D, C, D and C at least.
  ASSERT_GE(tones.size(), 6u);

  const size_t note_samples = TicksToSamples(252, kSampleRateHz);
  const size_t note_and_gap_samples = TicksToSamples(252 + 36, kSampleRateHz);
  const double fade_samples = kSampleRateHz * 3 / 1000.0;  // a tone's ends fade in and out
  const double expected_hz[] = {1193180.0 / (1193180 / 131), 1193180.0 / (1193180 / 147)};
  for (size_t k = 0; k + 1 < tones.size(); ++k) {  // the last one may be cut by the end
    SCOPED_TRACE("tone " + std::to_string(k));
    EXPECT_NEAR(tones[k].frequency_hz, expected_hz[k % 2], 0.5);
    EXPECT_NEAR(double(tones[k].length), double(note_samples), fade_samples);
    // Onset to onset is exact to the sample: a tick of silence anywhere would show.
    const size_t next_after = tones[k + 1].start - tones[k].start;
    if (k == 1) {  // between the editor's D and playback's first C lies the user's own pause
      EXPECT_GE(next_after + 2, note_and_gap_samples);
    } else {
      EXPECT_NEAR(double(next_after), double(note_and_gap_samples), 2.0);
    }
  }
}

}  // namespace
