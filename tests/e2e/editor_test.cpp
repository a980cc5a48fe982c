// The editor in the real program: a tune typed and drawn, the prompts below the menu, what a
// note sounds like, and keys it must survive.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "captured_sound.h"
#include "program_steps.h"
#include "terminal_session.h"

namespace {

// The song as the editor lays it out from row 1, eighty characters a row.
void ExpectSongRows(const TerminalSession& session, const std::string& song) {
  for (size_t from = 0, row = 1; from < song.size(); from += 80, ++row) {
    std::string text = song.substr(from, 80);
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(session.TrimmedRow(static_cast<int>(row)), text) << "row " << row;
  }
}

std::string Repeat(const std::string& cell, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += cell;
  return text;
}

void EndProgram(TerminalSession& session) {
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(session.TerminalRestored());
}

TEST(Editor, TypedTuneIsDrawnWithItsCount) {
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("cdEp-g+.<");  // the dot only sounds ">" again; "<" is no command
  ASSERT_TRUE(session.WaitForRow(1, "T125 C4   D4   E4   P4   <    G4   >"));
  EXPECT_TRUE(session.WaitForRow(10, "592" + kCountSuffix));
  const char* const menu[] = {"", "1. Ohjeet", "2. Tallenna", "3. Avaa", "4. Lopeta", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(session.TrimmedRow(4 + i), menu[i]) << 4 + i;
  EXPECT_FALSE(session.CursorVisible());  // and so never moved where the redraw leaves it
  session.SendKeys("\x7f\x7f");           // Backspace as terminals send it
  ASSERT_TRUE(session.WaitForRow(1, "T125 C4   D4   E4   P4   <"));
  EXPECT_TRUE(session.WaitForRow(10, "594" + kCountSuffix));
  EndProgram(session);
}

// However much of the screen a key changes, the new frame reaches the terminal in one write, so
// the terminal never shows it half drawn; and an editor left alone writes nothing.
TEST(Editor, EveryFrameIsOneWriteAndAnIdleEditorWritesNothing) {
  TerminalSession session;
  StartEditor(session);
  ASSERT_TRUE(session.WaitForQuiet(Timeout{300}));
  const auto song_is = [&](std::string song) {
    return [&session, song] { return session.TrimmedRow(1) == song; };
  };
  const auto prompt_shows = [&](std::string entry) {
    return [&session, entry] {
      const std::string row = "Nuotin pituus (1-64): " + entry;
      return session.TextAt(12, 1, row.size() + 1) == row + " " && session.CursorVisible() &&
             session.CursorColumn() == static_cast<int>(row.size()) + 1;
    };
  };
  struct Step {
    const char* name;
    const char* keys;
    std::function<bool()> drawn;
  };
  const Step steps[] = {
      {"a note", "c", song_is("T125 C4")},
      {"the help page", "1",
       [&] { return session.RowText(1).find("N\x84pp\x84in") != std::string::npos; }},
      {"the editor again", "x", song_is("T125 C4")},
      {"the length prompt, its cursor shown", "l", prompt_shows("")},
      {"a digit typed", "8", prompt_shows("8")},
      {"the prompt gone, the cursor hidden", "\r",
       [&] { return session.TrimmedRow(12).empty() && !session.CursorVisible(); }},
      {"a note of the new length", "d", song_is("T125 C4   D8")},
  };
  for (const Step& step : steps) {
    const WriteCounts before = session.ProgramWrites();
    const size_t received = session.BytesReceived();
    session.SendKeys(step.keys);
    ASSERT_TRUE(session.WaitUntil(step.drawn, step.name));
    ASSERT_TRUE(session.WaitForQuiet(Timeout{200})) << step.name;
    const WriteCounts after = session.ProgramWrites();
    if (!kExactWriteCounts) continue;
    EXPECT_EQ(after.calls - before.calls, 1u) << step.name;
    EXPECT_EQ(after.bytes - before.bytes, session.BytesReceived() - received) << step.name;
  }
  const WriteCounts idle = session.ProgramWrites();
  const size_t received = session.BytesReceived();
  ASSERT_TRUE(session.WaitForQuiet(Timeout{1000}));
  EXPECT_EQ(session.BytesReceived(), received);
  if (kExactWriteCounts) {
    EXPECT_EQ(session.ProgramWrites().calls, idle.calls);
  }
  EndProgram(session);
}

// Each prompt stands at row 12 of a new song's screen; a refused entry is asked again; after
// the entry the prompt is gone and the song shows what it did.
TEST(Editor, LengthOctaveAndTempoPrompts) {
  struct Case {
    const char* key;
    const char* prompt;
    const char* entry;
    const char* count;       // cells left after the entry
    const char* song_after;  // after the entry and a "c"
  };
  const Case cases[] = {
      {"l", "Nuotin pituus (1-64):", "16", "599", "T125 C16"},
      {"o", "Oktaavi (0-6):", "3", "598", "T125 O3   C4"},
      {"t", "Tempo (32-255):", "200", "599", "T200 C4"},
      {"l", "Nuotin pituus (1-64):", "65", "599", "T125 C4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.entry);
    TerminalSession session;
    ASSERT_TRUE(StartEditor(session));
    session.SendKeys(c.key);
    ASSERT_TRUE(session.WaitForRow(12, c.prompt));
    EXPECT_EQ(session.CursorColumn(), static_cast<int>(std::string(c.prompt).size()) + 2);
    session.SendKeys("1,5\r");
    ASSERT_TRUE(session.WaitForRow(14, "Redo from start"));
    ASSERT_TRUE(session.WaitForRow(15, c.prompt));
    session.SendKeys(std::string(c.entry) + "\r");
    ASSERT_TRUE(session.WaitForRow(15, ""));
    EXPECT_TRUE(session.WaitForRow(12, ""));
    EXPECT_TRUE(session.WaitForRow(14, ""));
    EXPECT_TRUE(session.WaitForRow(10, c.count + kCountSuffix));
    session.SendKeys("c");
    EXPECT_TRUE(session.WaitForRow(1, c.song_after));
    EndProgram(session);
  }
}

TEST(Editor, FractionalOctaveEndsThroughTheErrorTrap) {
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("o2.5\r");
  ASSERT_TRUE(session.WaitForRow(13, "VIRHE numero 5! Ohjelma lopetetaan"));
  EXPECT_EQ(session.TrimmedRow(1), "T125");
  session.SendKeys(" ");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(session.TerminalRestored());
}

TEST(Editor, EscEndsAtOnceWithASongUnsaved) {
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("c");
  ASSERT_TRUE(session.WaitForRow(1, "T125 C4"));
  session.Press("Esc");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(session.TerminalRestored());
}

// Extended keys, Alt with any key, control characters and the printable keys without a
// command: the screen stays the new song's, and the editor still answers. Alt with a digit is
// no digit and Alt with anything no Esc: 1 would open the help, 4 and Esc end the program.
TEST(Editor, KeysWithoutACommandChangeNothing) {
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.Press("Enter Tab");
  for (const char* key : {"Up", "Down", "Left", "Right", "Ins", "Del", "Home", "End", "PgUp",
                          "PgDn", "F1", "F2", "F5", "F10", "F11", "F12"}) {
    for (const char* modifier : {"", "Shift+", "Ctrl+", "Alt+"}) {
      session.Press(std::string(modifier) + key);
    }
  }
  session.Press("Alt+1 Alt+2 Alt+3 Alt+4 Alt+0 Alt+Enter Alt+Backspace Alt+Tab Alt+Space Alt+.");
  session.Press("Alt+- Alt+= Alt+' Alt+[ Alt+, Alt+A Alt+X");
  std::string keys;
  for (int code = 1; code < 127; ++code) {
    const char c = static_cast<char>(code);
    if (std::string("abcdefgABCDEFGrR.lLoOpPtT+-qQwW'1234\x1b\b\x03").find(c) == std::string::npos)
      keys += c;
  }
  session.SendKeys(keys);
  session.Press("\x84");  // a-umlaut, a code page 437 key
  session.SendKeys("c");
  ASSERT_TRUE(session.WaitForRow(1, "T125 C4"));
  EXPECT_TRUE(session.WaitForRow(10, "598" + kCountSuffix));
  for (int row = 11; row <= 50; ++row) EXPECT_EQ(session.TrimmedRow(row), "") << row;
  EndProgram(session);
}

// A key held down for ten seconds at a typical repeat rate: every press is a note, in order,
// and the count follows.
TEST(Editor, HeldKeyAddsANoteEachRepeat) {
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("l64\r");  // short notes, so the repeats do not queue up behind the sound
  ASSERT_TRUE(session.WaitForRow(12, ""));
  constexpr int kRepeats = 300;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRepeats; ++i) {
    session.SendKeys("d");
    std::this_thread::sleep_until(start + std::chrono::milliseconds(33 * (i + 1)));
    (void)session.Running();  // keeps reading the output while the key is held
  }
  // 301 cells: the menu row is 22, the count six rows below it.
  ASSERT_TRUE(
      session.WaitForRow(28, std::to_string(599 - kRepeats) + kCountSuffix, Timeout(60000)));
  ExpectSongRows(session, "T125 " + Repeat("D64  ", kRepeats));
  EndProgram(session);
}

// Opens `song` from s.mus, written as the program saves it; "x", which is no command, leaves
// the confirmation.
void OpenSongFile(TerminalSession& session, const std::string& song) {
  std::ofstream(session.WorkingDirectory() / "s.mus", std::ios::binary) << song << "\r\n";
  session.SendKeys("3");
  EXPECT_TRUE(session.WaitForRow(12, "Anna tiedoston nimi:"));
  session.SendKeys("s\r");
  EXPECT_TRUE(session.WaitForRow(4, "3) .txt"));
  session.SendKeys("1");
  EXPECT_TRUE(session.WaitForRow(6, "Tiedosto s.mus avattu"));
  session.SendKeys("x");
}

// A song of `cells` cells, the header included, opened from s.mus.
std::string OpenLongSong(TerminalSession& session, int cells) {
  const std::string song = "T125 " + Repeat("A16  ", cells - 1);
  OpenSongFile(session, song);
  return song;
}

// Notes typed on a song one cell short of the limit: the first fills it to 600 cells, the
// others stop there with the message. Past 600 every pass draws the same screen, so the end is
// told by an L typed after the notes, whose prompt shows once every note has been taken.
TEST(Editor, NotesPastTheLimitStopThere) {
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("l64\r");
  ASSERT_TRUE(session.WaitForRow(12, ""));
  OpenSongFile(session, "T125 " + Repeat("E64  ", 598));
  ASSERT_TRUE(session.WaitForRow(47, "1" + kCountSuffix));
  session.SendKeys("eeeel");
  ASSERT_TRUE(session.WaitForRow(48, "Nuotin pituus (1-64):"));
  session.SendKeys("64\r");
  const std::string full = "0 nuottia j\x84ljell\x84! Et voi tehd\x84 pidemp\x84\x84 kappaletta";
  ASSERT_TRUE(session.WaitForRow(47, full));
  EXPECT_TRUE(session.WaitForRow(48, ""));
  ExpectSongRows(session, "T125 " + Repeat("E64  ", 599));
  EndProgram(session);
}

// Songs only a file can make: 601 cells lose the last at once; longer ones are kept, drawn with
// the menu scrolled into the bottom rows, and the screen then rests; from 752 cells the menu
// row is off the screen, which ends the program with error 5.
TEST(Editor, OpenedLongSongs) {
  {
    TerminalSession session;
    ASSERT_TRUE(StartEditor(session));
    const std::string song = OpenLongSong(session, 601);
    ASSERT_TRUE(session.WaitForRow(
        47, "0 nuottia j\x84ljell\x84! Et voi tehd\x84 pidemp\x84\x84 kappaletta"));
    ASSERT_TRUE(session.WaitForQuiet(Timeout(500)));
    ExpectSongRows(session, song.substr(0, 3000));
    EndProgram(session);
  }
  {
    TerminalSession session;
    ASSERT_TRUE(StartEditor(session));
    OpenLongSong(session, 740);
    // The song's last row has scrolled up to row 41, the menu block to the rows below it.
    ASSERT_TRUE(session.WaitForRow(47, "4. Lopeta"));
    EXPECT_TRUE(session.WaitForQuiet(Timeout(1000)));  // no redrawing while nothing happens
    EXPECT_EQ(session.TrimmedRow(41), "A16  A16  A16  A16");
    session.SendKeys("\x7f");
    EXPECT_TRUE(session.WaitForRow(41, "A16  A16  A16"));
    EXPECT_TRUE(session.WaitForQuiet(Timeout(1000)));
    EndProgram(session);
  }
  {
    TerminalSession session;
    ASSERT_TRUE(StartEditor(session));
    OpenLongSong(session, 752);
    ASSERT_TRUE(session.WaitForTextAnywhere("VIRHE numero 5! Ohjelma lopetetaan"));
    session.SendKeys(" ");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  }
}

// Pressing c in a new song sounds C of octave 1 (131 Hz) for 252 ticks, then 36 ticks of gap.
TEST(Editor, NoteKeySoundsItsNote) {
  constexpr int kRateHz = 48000;
  SessionOptions options;
  options.audio_driver = "disk";
  options.environment = {{"SDL_DISKAUDIOFILE", "capture.raw"}};
  std::vector<int16_t> samples;
  {
    TerminalSession session(options);
    ASSERT_TRUE(StartEditor(session));
    session.SendKeys("c");
    ASSERT_TRUE(session.WaitForRow(1, "T125 C4"));
    // The capture only grows: once it holds a tone and the gap after it, the note has ended.
    const std::filesystem::path capture = session.WorkingDirectory() / "capture.raw";
    ASSERT_TRUE(session.WaitUntil(
        [&] {
          samples = ReadCapturedSamples(capture);
          const std::vector<CapturedTone> tones = FindTones(samples, kRateHz);
          return !tones.empty() && samples.size() >= tones.back().start + tones.back().length +
                                                         TicksToSamples(36, kRateHz);
        },
        "the note and its gap in the captured sound"));
    EndProgram(session);
    samples = ReadCapturedSamples(capture);
  }
  const std::vector<CapturedTone> tones = FindTones(samples, kRateHz);
  ASSERT_EQ(tones.size(), 1u) << "one note, heard once";
  EXPECT_NEAR(tones[0].frequency_hz, 1193180.0 / (1193180 / 131), 1.0);
  const double fade_samples = kRateHz * 3 / 1000.0;  // a tone's ends fade in and out
  EXPECT_NEAR(double(tones[0].length), double(TicksToSamples(252, kRateHz)), fade_samples);
  // After its sound, silence (its 36-tick gap and what follows) to the end.
  EXPECT_GE(samples.size() - tones[0].start - tones[0].length + fade_samples,
            double(TicksToSamples(36, kRateHz)));
}

}  // namespace
