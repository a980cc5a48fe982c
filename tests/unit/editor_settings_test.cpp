// The length, octave and tempo commands and the octave steps, run through the editor's keys.

#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "editor/redraw.h"
#include "program_fixture.h"

namespace {

TEST(NoteLength, KeepsTheOldValueOutsideOneToSixtyFour) {
  struct Case {
    const char* entry;  // typed after "l", up to and including the last Enter
    float length;
  };
  const Case cases[] = {
      {"<enter>", 4},
      {"0<enter>", 4},
      {"65<enter>", 4},
      {"-4<enter>", 4},
      {"64.5<enter>", 4},
      {"0.5<enter>", 4},
      {"64<enter>", 64},
      {"1<enter>", 1},
      {"1.5<enter>", 1.5f},
      {"2.5<enter>", 2.5f},
      {"1e1<enter>", 10},
      {"&H10<enter>", 16},
      {"1 6<enter>", 16},
      {"abc<enter>8<enter>", 8},  // asked again after a bad entry
      {"1,5<enter>3<enter>", 3},
      {"1e99<enter>8<enter>", 8},  // beyond single precision: asked again
      {"99999999999999999999<enter>", 4},
  };
  for (const Case& c : cases) {
    ProgramFixture f(std::string("l") + c.entry);
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << c.entry;
    EXPECT_EQ(f.program.NoteLength, c.length) << c.entry;
    EXPECT_EQ(f.SentAfterEditorStart(), Strings{}) << c.entry;
    EXPECT_EQ(f.program.SongString, "T125 ") << c.entry;
  }
}

TEST(NoteLength, LaterNotesTakeIt) {
  ProgramFixture f("l16<enter>cpl1<enter>r<wait>el64<enter>g");
  EXPECT_EQ(f.Run(Editor), kScriptEnded);
  ASSERT_EQ(f.player.sent.size(), 5u);
  EXPECT_EQ(f.player.sent[1], "c 16");
  EXPECT_EQ(f.player.sent[2], "p 16");
  EXPECT_EQ(f.player.sent[3].substr(1), " 1");  // the random note, its letter drawn
  EXPECT_EQ(f.player.sent[4], "g 64");
  EXPECT_EQ(f.program.SongString.substr(5, 10), "C16  P16  ");
  EXPECT_EQ(f.program.SongString.substr(16), "1   G64  ");
}

TEST(Octave, AcceptsZeroToSixAndKeepsAnyEntry) {
  struct Case {
    const char* entry;
    float octave;
    Strings sent;
    const char* cells;
  };
  const Case cases[] = {
      {"<enter>", 0, {"o 0"}, "O0   "},  // an empty entry reads as 0
      {"0<enter>", 0, {"o 0"}, "O0   "}, {"3<enter>", 3, {"o 3"}, "O3   "},
      {"6<enter>", 6, {"o 6"}, "O6   "}, {"7<enter>", 7, {}, ""},
      {"-2<enter>", -2, {}, ""},         {"-0.5<enter>", -0.5f, {}, ""},
      {"1e9<enter>", 1e9f, {}, ""},      {"x<enter>2<enter>", 2, {"o 2"}, "O2   "},
  };
  for (const Case& c : cases) {
    ProgramFixture f(std::string("o") + c.entry);
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << c.entry;
    EXPECT_EQ(f.program.CurrentOctave, c.octave) << c.entry;
    EXPECT_EQ(f.SentAfterEditorStart(), c.sent) << c.entry;
    EXPECT_EQ(f.program.SongString.substr(5), c.cells) << c.entry;
  }
}

TEST(Tempo, RewritesTheHeaderWithinThirtyTwoToTwoFiftyFive) {
  struct Case {
    const char* keys;
    Strings sent;
    const char* song;
  };
  const Case cases[] = {
      {"t<enter>", {}, "T125 "},
      {"t31<enter>", {}, "T125 "},
      {"t256<enter>", {}, "T125 "},
      {"t-100<enter>", {}, "T125 "},
      {"t32<enter>", {"t 32"}, "T32  "},
      {"t255<enter>", {"t 255"}, "T255 "},
      {"t50<enter>t125<enter>", {"t 50", "t 125"}, "T125 "},
      {"ct200<enter>", {"c 4", "t 200"}, "T200 C4   "},
  };
  for (const Case& c : cases) {
    ProgramFixture f(c.keys);
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << c.keys;
    EXPECT_EQ(f.SentAfterEditorStart(), c.sent) << c.keys;
    EXPECT_EQ(f.program.SongString, c.song) << c.keys;
  }
}

// "+" and "-" test and change CurrentOctave, which an octave entry out of range may have left
// outside the player's range.
TEST(OctaveSteps, FollowCurrentOctave) {
  struct Case {
    const char* keys;
    float octave;
    Strings sent;
    const char* cells;
  };
  const Case cases[] = {
      {"+", 2, {">"}, ">    "},
      {"-", 0, {"<"}, "<    "},
      {"--", 0, {"<"}, "<    "},
      {"+++++++", 6, {">", ">", ">", ">", ">"}, ">    >    >    >    >    "},
      {"o6<enter>+", 6, {"o 6"}, "O6   "},
      {"o0<enter>-", 0, {"o 0"}, "O0   "},
      {"o9<enter>+", 9, {}, ""},
      {"o9<enter>-", 8, {"<"}, "<    "},
      {"o-2<enter>-", -2, {}, ""},
      {"o-2<enter>+", -1, {">"}, ">    "},
      {"o7<enter>+-+", 6, {"<"}, "<    "},  // 6 is not below 6
      {"o7<enter>+--+", 6, {"<", "<", ">"}, "<    <    >    "},
  };
  for (const Case& c : cases) {
    ProgramFixture f(c.keys);
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << c.keys;
    EXPECT_EQ(f.program.CurrentOctave, c.octave) << c.keys;
    EXPECT_EQ(f.SentAfterEditorStart(), c.sent) << c.keys;
    EXPECT_EQ(f.program.SongString.substr(5), c.cells) << c.keys;
  }
}

// The prompts stand below the editor's last line, and the screen is whole again afterwards.
TEST(SettingPrompts, AppearBelowTheMenuAndAreCleared) {
  struct Case {
    const char* keys;  // after a pause, so the editor has drawn its screen: the song, the key
    const char* prompt;
    int row;
  };
  const Case cases[] = {
      {"<wait>l", "Nuotin pituus (1-64): ", 12},
      {"<wait>o", "Oktaavi (0-6): ", 12},
      {"<wait>t", "Tempo (32-255): ", 12},
      {"<wait>ccccccccccccccco", "Oktaavi (0-6): ", 13},  // 16 cells fill row 1
  };
  for (const Case& c : cases) {
    ProgramFixture waiting(c.keys);
    EXPECT_EQ(waiting.Run(Editor), kScriptEnded) << c.keys;
    const std::string prompt = c.prompt;
    EXPECT_EQ(waiting.terminal.RowText(c.row), prompt.substr(0, prompt.size() - 1)) << c.keys;
    EXPECT_EQ(waiting.terminal.CursorRow(), c.row) << c.keys;
    EXPECT_EQ(waiting.terminal.CursorColumn(), static_cast<int>(prompt.size()) + 1) << c.keys;

    // A refused entry first, so "Redo from start" is on the screen too before the clear.
    ProgramFixture done(std::string(c.keys) + "x<enter>5<enter>");
    EXPECT_EQ(done.Run(Editor), kScriptEnded) << c.keys;
    ProgramFixture fresh;
    fresh.program.SongString = done.program.SongString;
    fresh.console.ClearScreen();
    RedrawEditor(fresh.program);
    for (int row = 1; row <= 50; ++row) {
      EXPECT_EQ(done.Row(row), fresh.Row(row)) << c.keys << " row " << row;
    }
  }
}

// Text left on the screen while a command sends survives the steps but not O and T.
TEST(SettingPrompts, OnlyTheStepsLeaveTheScreenUncleared) {
  struct Case {
    const char* keys;
    bool kept;
  };
  const Case cases[] = {{"+", true}, {"-", true}, {"o3<enter>", false}, {"t99<enter>", false}};
  for (const Case& c : cases) {
    ProgramFixture f(c.keys);
    f.player.on_send = [&f](int count) {
      if (count != 2) return;
      f.console.MoveCursor(30, 1);
      f.console.PrintLine("left here");
    };
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << c.keys;
    EXPECT_EQ(f.Row(30), c.kept ? "left here" : "") << c.keys;
  }
}

}  // namespace
