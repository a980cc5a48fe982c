// The editor screen and the capacity guard.

#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "editor/note_commands.h"
#include "editor/redraw.h"
#include "program_fixture.h"
#include "song/random.h"

namespace {

constexpr const char* kCountSuffix = " nuottia j\x84ljell\x84";
constexpr const char* kFull = "0 nuottia j\x84ljell\x84! Et voi tehd\x84 pidemp\x84\x84 kappaletta";

// A song of `cells` cells, the header included, its notes telling their places apart.
std::string Song(int cells, const std::string& last = "") {
  static const char* const kNotes[] = {"C4   ", "D8   ", "E16  ", "F2   ", "G1   ", "A32  "};
  std::string song = "T125 ";
  const int notes = cells - 1 - (last.empty() ? 0 : 1);
  for (int i = 0; i < notes; ++i) song += kNotes[i % 6];
  return song + last;
}

// The song's text as the redraw lays it out, row by row.
std::string SongRow(const std::string& song, int row) {
  const std::string text = song.substr(std::min<size_t>(song.size(), (row - 1) * 80), 80);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct Layout {
  int menu_row;
  std::string count_line;  // empty: neither the count nor the full-song message
  int cursor_row;
};

void ExpectLayout(const ProgramFixture& f, const std::string& song, const Layout& want,
                  const std::string& name) {
  const int song_rows = (static_cast<int>(song.size()) + 79) / 80;
  for (int row = 1; row <= song_rows; ++row) {
    EXPECT_EQ(f.Row(row), SongRow(song, row)) << name << " row " << row;
  }
  const int m = want.menu_row;
  const std::string rows[] = {"", "1. Ohjeet", "2. Tallenna", "3. Avaa", "4. Lopeta", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.Row(m + i), rows[i]) << name << " row " << m + i;
  EXPECT_EQ(f.Row(m + 6), want.count_line) << name;
  for (int row = m + 7; row <= 49; ++row) EXPECT_EQ(f.Row(row), "") << name << " row " << row;
  EXPECT_EQ(f.console.CursorRow(), want.cursor_row) << name;
  EXPECT_EQ(f.console.CursorColumn(), 1) << name;
}

TEST(RedrawEditor, LaysOutSongMenuAndCount) {
  struct Case {
    int cells;
    Layout layout;
  };
  const Case cases[] = {
      {1, {4, std::string("599") + kCountSuffix, 12}},
      {15, {4, std::string("585") + kCountSuffix, 12}},  // 75 characters
      {16, {5, std::string("584") + kCountSuffix, 13}},  // fills row 1 exactly
      {17, {5, std::string("583") + kCountSuffix, 13}},
      {599, {41, std::string("1") + kCountSuffix, 49}},
      {600, {41, kFull, 48}},
      {602, {41, "", 47}},  // only exactly 601 is taken back
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.program.SongString = Song(c.cells);
    RedrawEditor(f.program);
    ExpectLayout(f, Song(c.cells), c.layout, std::to_string(c.cells) + " cells");
    EXPECT_EQ(f.program.SongString, Song(c.cells)) << c.cells;
  }
}

TEST(RedrawEditor, AnOpenedEmptySongShowsAFullCount) {
  ProgramFixture f;
  f.program.SongString = "";
  RedrawEditor(f.program);
  EXPECT_EQ(f.Row(1), "");
  EXPECT_EQ(f.Row(5), "1. Ohjeet");
  EXPECT_EQ(f.Row(10), std::string("600") + kCountSuffix);
  EXPECT_EQ(f.console.CursorRow(), 12);
}

// The 601st cell is shown for the pass that made it, then taken away; the next pass wipes it.
TEST(CapacityGuard, TakesBackTheSixHundredAndFirstCell) {
  ProgramFixture f;
  f.program.SongString = Song(601);
  RedrawEditor(f.program);
  EXPECT_EQ(f.program.SongString, Song(600));
  EXPECT_EQ(f.Row(38), SongRow(Song(601), 38));  // cell 601 still on the screen
  EXPECT_EQ(f.Row(47), "");
  EXPECT_EQ(f.console.CursorRow(), 48);
  RedrawEditor(f.program);
  ExpectLayout(f, Song(600), {41, kFull, 48}, "after the guard");
}

TEST(CapacityGuard, UndoesAnOctaveStepItTakesBack) {
  struct Case {
    const char* step;
    float octave_after;
    const char* sent;
  };
  const Case cases[] = {{">    ", 2, "<"}, {"<    ", 4, ">"}};
  for (const Case& c : cases) {
    ProgramFixture f;
    f.program.CurrentOctave = 3;
    f.program.SongString = Song(601, c.step);
    RedrawEditor(f.program);
    EXPECT_EQ(f.program.SongString, Song(600)) << c.step;
    EXPECT_EQ(f.player.sent, Strings{c.sent}) << c.step;
    EXPECT_EQ(f.program.CurrentOctave, c.octave_after) << c.step;
  }
}

// Typed from a new song: 599 cells leave 1, the 600th fills it, every further note sounds, shows
// for a pass and goes; Backspace brings the count back.
TEST(CapacityGuard, HoldsATypedSongAtSixHundredCells) {
  struct Case {
    int notes;
    const char* more_keys;
    int cells;
    std::string count_line;
  };
  const Case cases[] = {
      {598, "", 599, std::string("1") + kCountSuffix},
      {599, "", 600, kFull},
      {600, "", 600, kFull},
      {699, "", 600, kFull},
      // A pause first, as a hand would make: the pass after the guard's wipes the taken cell.
      {699, "<wait><Backspace>", 599, std::string("1") + kCountSuffix},
  };
  for (const Case& c : cases) {
    ProgramFixture f(std::string(c.notes, 'c') + c.more_keys);
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << c.notes;
    EXPECT_EQ(f.program.SongString.size(), static_cast<size_t>(c.cells) * 5) << c.notes;
    EXPECT_EQ(f.player.sent.size(), static_cast<size_t>(c.notes) + 1) << c.notes;
    EXPECT_EQ(f.player.sent.back(), "c 4") << c.notes;
    EXPECT_EQ(f.terminal.RowText(47), c.count_line) << c.notes;
    EXPECT_EQ(f.terminal.RowText(38), SongRow(f.program.SongString, 38)) << c.notes;
  }
}

// A seed whose first draw, times three, gives the wanted octave step (0 down, 2 up).
double SeedForStep(int step) {
  for (int seed = 1;; ++seed) {
    Random random;
    random.SeedRandom(seed);
    if (static_cast<int>(random.RandomUnit() * 3.0f) == step) return seed;
  }
}

// A random note with an octave step adds two cells: at 599 the guard takes the note back and
// the step stays; at 600 the song reaches 602, which the guard leaves until Backspace.
TEST(CapacityGuard, RandomNoteWithAnOctaveStepNearTheLimit) {
  for (int step : {0, 2}) {
    const std::string step_cell = step == 0 ? "<    " : ">    ";
    ProgramFixture at599("<wait>k");
    at599.random.SeedRandom(SeedForStep(step));
    at599.program.SongString = Song(599);
    EXPECT_EQ(at599.Run(RandomNote), (RunEnd{RunEnd::Kind::Returned, 0}));
    RedrawEditor(at599.program);
    EXPECT_EQ(at599.program.SongString, Song(599) + step_cell) << step;
    EXPECT_EQ(at599.player.sent.size(), 2u) << step;

    ProgramFixture at600("<wait>k");
    at600.random.SeedRandom(SeedForStep(step));
    at600.program.SongString = Song(600);
    EXPECT_EQ(at600.Run(RandomNote), (RunEnd{RunEnd::Kind::Returned, 0}));
    RedrawEditor(at600.program);
    ASSERT_EQ(at600.program.SongString.size(), 602u * 5) << step;
    EXPECT_EQ(at600.Row(47), "") << step;
    // Backspace takes the note; at 601 the guard then takes the step and undoes it.
    DropLastCell(at600.program);
    RedrawEditor(at600.program);
    EXPECT_EQ(at600.program.SongString, Song(600)) << step;
    EXPECT_EQ(at600.program.CurrentOctave, 1) << step;
    EXPECT_EQ(at600.player.sent.back(), step == 0 ? ">" : "<") << step;
  }
}

// Songs only a file can make: past 601 cells nothing is cut; the block sinks into the bottom
// rows, where printing scrolls; from 752 cells the menu row is off the screen (error 5).
TEST(RedrawEditor, LongOpenedSongs) {
  struct Case {
    int cells;
    int error;
  };
  const Case cases[] = {{700, 0}, {740, 0}, {751, 0}, {752, 5}, {900, 5}};
  for (const Case& c : cases) {
    ProgramFixture f;
    f.program.SongString = Song(c.cells);
    const RunEnd end = f.Run(RedrawEditor);
    EXPECT_EQ(end, c.error ? ErrorEnd(c.error) : RunEnd{}) << c.cells;
    EXPECT_EQ(f.program.SongString, Song(c.cells)) << c.cells;
    if (c.error) continue;
    // The editor sleeps only when a pass leaves the screen as it was: redrawing must settle.
    Framebuffer before = f.console.Screen();
    bool settled = false;
    for (int pass = 0; pass < 4 && !settled; ++pass) {
      RedrawEditor(f.program);
      settled = f.console.Screen() == before;
      before = f.console.Screen();
    }
    EXPECT_TRUE(settled) << c.cells;
    EXPECT_EQ(f.Row(49), "") << c.cells;
    EXPECT_EQ(f.Row(48), "") << c.cells;
    EXPECT_EQ(f.Row(47), "4. Lopeta") << c.cells;
  }
}

// However the song got where it is, the screen ends as a fresh redraw of that song draws it:
// the blanks around each line leave no stale text when the block moves.
TEST(RedrawEditor, LeavesNoStaleText) {
  const char* const sequences[] = {
      "ccccccccccccccc<Backspace>",  // 16 cells, back to 15: the block moves up a row
      "cccccccccccccc<Backspace>c",  // and down again
      "cl8<enter>d<Backspace><Backspace>",
      "r<wait>e<Backspace>",       // the random-note question is cleared
      "ccccccccccccccco3<enter>",  // a prompt below a two-row song
  };
  for (const char* keys : sequences) {
    ProgramFixture f(keys);
    EXPECT_EQ(f.Run(Editor), kScriptEnded) << keys;
    ProgramFixture fresh;
    fresh.program.SongString = f.program.SongString;
    fresh.console.ClearScreen();
    RedrawEditor(fresh.program);
    for (int row = 1; row <= 50; ++row) {
      EXPECT_EQ(f.Row(row), fresh.Row(row)) << keys << " row " << row;
    }
  }
}

}  // namespace
