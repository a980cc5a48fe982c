#include "editor/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "program_fixture.h"
#include "song/random.h"

namespace {

constexpr const char* kHeader = "T125 ";

std::string Cells(const ProgramFixture& f) {
  return f.program.SongString.substr(5);
}

TEST(Editor, StartsANewSongAndDrawsIt) {
  ProgramFixture f;
  f.program.NoteLength = 9;
  f.program.CurrentOctave = 5;
  f.program.CellWidth = 3;
  EXPECT_EQ(f.Run(Editor), kScriptEnded);
  EXPECT_EQ(f.player.sent, Strings{kEditorStart});
  EXPECT_EQ(f.program.SongString, kHeader);
  EXPECT_EQ(f.program.NoteLength, 4);
  EXPECT_EQ(f.program.CurrentOctave, 1);
  EXPECT_EQ(f.program.CellWidth, 5);
  // What the terminal was last shown, not just the framebuffer: the idle editor presented it.
  const char* const rows[] = {
      "T125",  // the song
      "",
      "",
      "",  // the menu row
      "1. Ohjeet",
      "2. Tallenna",
      "3. Avaa",
      "4. Lopeta",
      "",
      "599 nuottia j\x84ljell\x84",  // the header counts
      "",
      "",
  };
  for (int row = 1; row <= 12; ++row) {
    EXPECT_EQ(f.terminal.RowText(row), rows[row - 1]) << "row " << row;
  }
  EXPECT_EQ(f.terminal.CursorRow(), 12);
  EXPECT_EQ(f.terminal.CursorColumn(), 1);
}

TEST(Editor, NoteAndPauseKeysSoundLowerCaseAndRecordUpperCase) {
  for (const char* key :
       {"a", "b", "c", "d", "e", "f", "g", "p", "A", "B", "C", "D", "E", "F", "G", "P"}) {
    ProgramFixture f(key);
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << key;
    const char lower = static_cast<char>(key[0] | 0x20);
    const char upper = static_cast<char>(key[0] & ~0x20);
    EXPECT_EQ(f.SentAfterEditorStart(), Strings{std::string(1, lower) + " 4"}) << key;
    EXPECT_EQ(Cells(f), std::string(1, upper) + "4   ") << key;
    EXPECT_EQ(f.Row(1), std::string(kHeader) + upper + "4") << key;
  }
}

TEST(Editor, TypedAheadKeysAreHandledInOrder) {
  ProgramFixture f("l16<enter>cdl8<enter>p<lt>e");
  EXPECT_EQ(f.Run(Editor), kScriptEnded);
  EXPECT_EQ(f.SentAfterEditorStart(), (Strings{"c 16", "d 16", "p 8", "e 8"}));
  EXPECT_EQ(Cells(f), "C16  D16  P8   E8   ");
}

// The dot, sharp and Backspace rules, shown by the song, what sounded and the editor's octave.
TEST(Editor, DotSharpAndBackspaceRules) {
  struct Case {
    const char* keys;
    const char* cells;  // the song after its header
    Strings sent;       // after the start string
    float octave = 1;
  };
  const Case cases[] = {
      // Dots: at most two on a one-digit length, one on a two-digit length; always a resend.
      {".", "", {kHeader}},
      {"c.", "C4.  ", {"c 4", "C4.  "}},
      {"c...", "C4.. ", {"c 4", "C4.  ", "C4.. ", "C4.. "}},
      {"l16<enter>c..", "C16. ", {"c 16", "C16. ", "C16. "}},
      {"p.", "P4   ", {"p 4", "P4   "}},
      {"-.", "<    ", {"<", "<    "}, 0},  // the player steps again, the editor's octave does not
      {"o3<enter>.", "O3   ", {"o 3", "O3   "}, 3},
      // Sharps: only A, C, D, F, G, with the current length, dots lost.
      {"a'd'f'g'",
       "A#4  D#4  F#4  G#4  ",
       {"a 4", "A#4  ", "d 4", "D#4  ", "f 4", "F#4  ", "g 4", "G#4  "}},
      {"e'b'p'", "E4   B4   P4   ", {"e 4", "b 4", "p 4"}},
      {"'+'", ">    ", {">"}, 2},
      {"l8<enter>cl4<enter>'", "C#4  ", {"c 8", "C#4  "}},
      {"l16<enter>cl4<enter>'", "C#4  ", {"c 16", "C#4  "}},
      {"c..'", "C#4  ", {"c 4", "C4.  ", "C4.. ", "C#4  "}},
      {"c'.", "C#4. ", {"c 4", "C#4  ", "C#4. "}},
      {"cl1.5<enter>'", "C#1. ", {"c 4", "C#1. "}},
      {"l16<enter>c'.", "C#16.", {"c 16", "C#16 ", "C#16."}},
      // Backspace: never the header; octave steps undone, nothing else.
      {"<Backspace>", "", {}},
      {"cd<Backspace><Backspace><Backspace>", "", {"c 4", "d 4"}},
      {"+<Backspace>", "", {">", "<"}},
      {"-<Backspace>", "", {"<", ">"}},
      {"o3<enter><Backspace>", "", {"o 3"}, 3},
      // The undo has no bounds: CurrentOctave leaves the player's range.
      {"o5<enter>+o0<enter><Backspace><Backspace>", "O5   ", {"o 5", ">", "o 0", "<"}, -1},
  };
  for (const Case& c : cases) {
    ProgramFixture f(c.keys);
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << c.keys;
    EXPECT_EQ(Cells(f), c.cells) << c.keys;
    EXPECT_EQ(f.SentAfterEditorStart(), c.sent) << c.keys;
    EXPECT_EQ(f.program.CurrentOctave, c.octave) << c.keys;
  }
}

// With "k" or "K" the first draw may step the octave (0 down, 2 up, not past 0 or 6) and the
// second picks the letter; over many seeds every step and every letter turns up.
TEST(RandomNote, DrawsAnOctaveStepThenALetter) {
  bool steps_seen[3] = {};
  bool letters_seen[7] = {};
  for (int seed = 1; seed <= 60; ++seed) {
    for (const char* octave : {"0", "3", "6"}) {
      const std::string answer = seed % 2 ? "k" : "K";
      ProgramFixture f(std::string("o") + octave + "<enter>r<wait>" + answer);
      f.random.SeedRandom(seed);
      Random expected;
      expected.SeedRandom(seed);
      const int step = static_cast<int>(expected.RandomUnit() * 3.0f);
      const char letter = static_cast<char>('A' + static_cast<int>(expected.RandomUnit() * 7.0f));
      steps_seen[step] = letters_seen[letter - 'A'] = true;

      const float start = static_cast<float>(octave[0] - '0');
      Strings sent = {std::string("o ") + octave};
      std::string cells = std::string("O") + octave + "   ";
      float end_octave = start;
      if (step == 0 && start > 0) {
        sent.push_back("<");
        cells += "<    ";
        end_octave -= 1;
      }
      if (step == 2 && start < 6) {
        sent.push_back(">");
        cells += ">    ";
        end_octave += 1;
      }
      sent.push_back(std::string(1, letter) + " 4");  // sent in upper case
      cells += std::string(1, letter) + "4   ";

      const std::string name = "seed " + std::to_string(seed) + " octave " + octave;
      EXPECT_EQ(f.Run(Editor), kScriptEnded) << name;
      EXPECT_EQ(f.SentAfterEditorStart(), sent) << name;
      EXPECT_EQ(Cells(f), cells) << name;
      EXPECT_EQ(f.program.CurrentOctave, end_octave) << name;
      EXPECT_EQ(f.random.State(), expected.State()) << name;
    }
  }
  for (bool seen : steps_seen) EXPECT_TRUE(seen);
  for (bool seen : letters_seen) EXPECT_TRUE(seen);
}

// Any other answer draws only the letter. Shift alone ends the wait with no key, and the K typed
// with it then comes to the loop, where it matches no row.
TEST(RandomNote, OtherAnswersDrawOnlyTheLetter) {
  for (const char* answer :
       {"e", "E", "x", "<enter>", "<esc>", "<up>", "<Alt+K>", "4", "r", "<shift><wait>K"}) {
    ProgramFixture f(std::string("r<wait>") + answer);
    f.random.SeedRandom(7);
    Random expected;
    expected.SeedRandom(7);
    const char letter = static_cast<char>('A' + static_cast<int>(expected.RandomUnit() * 7.0f));
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << answer;
    EXPECT_EQ(f.SentAfterEditorStart(), Strings{std::string(1, letter) + " 4"}) << answer;
    EXPECT_EQ(Cells(f), std::string(1, letter) + "4   ") << answer;
    EXPECT_EQ(f.random.State(), expected.State()) << answer;
    EXPECT_EQ(f.terminal.ScriptEmpty(), true) << answer;
  }
}

TEST(RandomNote, AsksBelowTheMenuAndClearsAfter) {
  ProgramFixture asking("<wait>r");
  EXPECT_EQ(asking.Run(Editor), kScriptEnded);
  EXPECT_EQ(asking.terminal.RowText(12), "Satunnaista my\x94s oktaavi(K/E)?");
  EXPECT_EQ(asking.terminal.CursorRow(), 13);

  ProgramFixture answered("r<wait>e");
  EXPECT_EQ(answered.Run(Editor), kScriptEnded);
  EXPECT_EQ(answered.Row(12), "");
  EXPECT_EQ(answered.Row(10), "598 nuottia j\x84ljell\x84");
}

// A refused string ends the program with the song as it was before the key.
TEST(Editor, RefusedStringsLeaveTheSongUnchanged) {
  struct Case {
    const char* keys;
    const char* cells;
    const char* last_sent;
  };
  const Case cases[] = {
      {"l1.5<enter>c", "", "c 1.5"},        {"l2.5<enter>p", "", "p 2.5"},
      {"cl12.5<enter>'", "C4   ", "c 4"},    // the sharp rewrite itself refuses, nothing sounds
      {"l16<enter>c'..", "C#16.", "C#16."},  // a second dot would go past the song's end
      {"o2.5<enter>", "", "o 2.5"},         {"t100.5<enter>", "", "t 100.5"},
  };
  for (const Case& c : cases) {
    ProgramFixture f(c.keys);
    EXPECT_EQ(f.Run(Editor), ErrorEnd(5)) << c.keys;
    EXPECT_EQ(Cells(f), c.cells) << c.keys;
    EXPECT_EQ(f.program.SongString.substr(0, 5), kHeader) << c.keys;
    EXPECT_EQ(f.player.sent.back(), c.last_sent) << c.keys;
  }
}

TEST(Editor, RefusedNoteEndsThroughTheErrorTrapBelowTheMenu) {
  ProgramFixture f("<wait>1l1.5<enter>c<wait>x");
  int status = -1;
  EXPECT_EQ(f.Run([&status](Program& program) { status = RunProgram(program); }),
            (RunEnd{RunEnd::Kind::Returned, 0}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(f.Row(12), "VIRHE numero 5! Ohjelma lopetetaan");
  EXPECT_EQ(f.program.SongString, kHeader);
}

TEST(Editor, FourAndEscEndAtOnce) {
  for (const char* keys : {"cde4f", "cde<esc>f"}) {
    ProgramFixture f(keys);
    EXPECT_EQ(f.Run(Editor), ProgramEnded(0)) << keys;
    EXPECT_EQ(f.SentAfterEditorStart(), (Strings{"c 4", "d 4", "e 4"})) << keys;
  }
}

// Every key without a row, extended keys and control characters included, leaves everything
// as it was and the screen as a pass with no key draws it.
TEST(Editor, KeysWithoutARowDoNothing) {
  const std::string bound = "abcdefgABCDEFGrR.lLoOpPtT+-qQwW'1234\x1b\b";
  std::string keys;
  for (int code = 1; code < 256; ++code) {
    const char c = static_cast<char>(code);
    if (bound.find(c) != std::string::npos) continue;
    keys += c == '<' ? std::string("<lt>") : std::string(1, c);
  }
  for (const char* named :
       {"<up>",    "<down>",  "<left>",      "<right>",      "<home>",     "<end>",
        "<pgup>",  "<pgdn>",  "<ins>",       "<del>",        "<f1>",       "<f10>",
        "<f11>",   "<f12>",   "<Ctrl+Left>", "<Ctrl+Right>", "<Ctrl+End>", "<Ctrl+Home>",
        "<Alt+X>", "<Alt+K>", "<shift>",     "<enter>",      "<tab>"}) {
    keys += named;
  }
  ProgramFixture idle;
  ASSERT_EQ(idle.Run(Editor), kScriptEnded);
  ProgramFixture f(keys);
  EXPECT_EQ(f.Run(Editor), kScriptEnded);
  EXPECT_EQ(f.terminal.ScriptEmpty(), true);
  EXPECT_EQ(f.player.sent, Strings{kEditorStart});
  EXPECT_EQ(f.program.SongString, kHeader);
  EXPECT_EQ(f.program.NoteLength, 4);
  EXPECT_EQ(f.program.CurrentOctave, 1);
  EXPECT_TRUE(f.console.Screen() == idle.console.Screen());
}

TEST(Editor, HelpKeyShowsTheHelpPageAndComesBack) {
  ProgramFixture shown("c1");
  EXPECT_EQ(shown.Run(Editor), kScriptEnded);
  EXPECT_EQ(shown.Row(1), "N\x84pp\x84in   Vaikutus");
  EXPECT_EQ(shown.Row(14), "Backspace Pyyhkii soittolistaa");

  ProgramFixture back("c1<wait>d");  // the d only leaves the page
  EXPECT_EQ(back.Run(Editor), kScriptEnded);
  EXPECT_EQ(Cells(back), "C4   ");
  EXPECT_EQ(back.Row(1), "T125 C4");
  EXPECT_EQ(back.Row(14), "");
}

// A note typed in the editor sounds as its parts: C of octave 1 at tempo 125, a quarter.
TEST(Editor, NoteSoundsAtOnce) {
  ProgramFixture f("c");
  EXPECT_EQ(f.Run(Editor), kScriptEnded);
  f.output.RunUntilIdle();
  const auto& taken = f.output.Taken();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].part.kind, TonePart::Kind::Note);
  EXPECT_EQ(taken[0].part.frequency_hz, 131);
  EXPECT_EQ(taken[0].part.duration_ticks, 252);
  EXPECT_EQ(taken[1].part.kind, TonePart::Kind::Gap);
  EXPECT_EQ(taken[1].part.duration_ticks, 36);
}

}  // namespace
