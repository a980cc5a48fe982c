#include "playback/playback.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "program_fixture.h"
#include "song/song_string.h"
#include "text/basic_error.h"
#include "text/text.h"

namespace {

// The program over fakes, with the song to play and a way to press a key at a chosen send, which
// the loop then reads after that cell: the only way to stop an endless loop at a given point.
struct Fixture : ProgramFixture {
  explicit Fixture(std::string song, std::string_view keys = "") : ProgramFixture(keys) {
    program.SongString = std::move(song);
  }
  // The key is typed while the n-th text is being sent.
  void PressKeyAtSend(int n, std::string_view key = "x") {
    player.on_send = [this, n, key = std::string(key)](int count) {
      if (count == n) terminal.AddKeys(key);
    };
  }
  void Play(bool forward) { forward ? ForwardPlayback(program) : ReversePlayback(program); }
  std::string TextAt(int row, int column) const {
    std::string text;
    for (int c = column; c < column + 5; ++c) text += char(console.Screen().At(row, c).character);
    return text;
  }
  int ColourAt(int row, int column) const { return console.Screen().At(row, column).foreground; }
};

std::string Song(std::initializer_list<std::string_view> cells) {
  std::string song;
  for (std::string_view cell : cells) song += cell;
  return song;
}

// A song of `count` cells after the header, each telling its place by its note.
std::string LongSong(int count) {
  static const char* const kNotes[] = {"C64  ", "D64  ", "E64  ", "F64  ", "G64  ", "A64  "};
  std::string song = "T255 ";
  for (int i = 0; i < count - 1; ++i) song += kNotes[i % 6];
  return song;
}

struct Place {
  int row;
  int column;
};
Place PlaceOfCell(int i) {
  return {(i - 1) / 16 + 1, ((i - 1) % 16) * 5 + 1};
}

const std::string kExample = Song({"T125 ", "C4   ", ">    ", "D4   "});

TEST(Playback, SendsTheCellsInOrderPassAfterPass) {
  struct Case {
    const char* name;
    bool forward;
    std::string song;
    int press_at_send;
    Strings sent;
  };
  const Case cases[] = {
      {"forward example",
       true,
       kExample,
       7,
       {"O1 L4 T125", "T125 ", "C4   ", ">    ", "D4   ", "O1 L4 T125", "T125 "}},
      {"forward header only", true, "T200 ", 4, {"O1 L4 T125", "T200 ", "O1 L4 T125", "T200 "}},
      {"reverse example",
       false,
       kExample,
       7,
       {"O 2", "D4   ", "<    ", "C4   ", "T125 ", "O 2", "D4   "}},
      {"reverse header only", false, "T125 ", 4, {"O 1", "T125 ", "O 1", "T125 "}},
      // Only whole step cells count towards the start octave; the octave cell is sent as it is.
      {"reverse octave cell",
       false,
       Song({"T125 ", ">    ", "O3   ", "<    ", "C4   "}),
       6,
       {"O 1", "C4   ", ">    ", "O3   ", "<    ", "T125 "}},
      // The swap compares the whole cell: two steps in one cell go as they are and count nothing.
      {"reverse double step",
       false,
       Song({"T125 ", ">    ", "<<   ", "C4   "}),
       5,
       {"O 2", "C4   ", "<<   ", "<    ", "T125 "}},
  };
  for (const Case& c : cases) {
    Fixture f(c.song);
    f.program.CurrentOctave = 3;
    f.PressKeyAtSend(c.press_at_send);
    f.Play(c.forward);
    EXPECT_EQ(f.player.sent, c.sent) << c.name;
    EXPECT_EQ(f.program.SongString, c.song) << c.name;
    EXPECT_EQ(f.program.CurrentOctave, 3) << c.name;
    EXPECT_EQ(f.console.Foreground(), 2) << c.name;
  }
}

// What reaches the listener: the notes in the octaves the steps give, each part starting the tick
// the one before it ends. Each pass starts from its own octave; a reverse pass sets no tempo
// before its notes, so the first plays at the player's tempo (120 here) and later ones at the
// header's.
TEST(Playback, SoundsTheSongBackToBack) {
  struct Sound {
    int hz;  // 0 for the articulation gap
    int ticks;
    bool operator==(const Sound&) const = default;
  };
  struct Case {
    const char* name;
    bool forward;
    int press_at_send;  // the second pass's first note, which sounds on after the return
    std::vector<Sound> sounds;
  };
  const Sound c_125{131, 252}, d_125{294, 252}, gap_125{0, 36};
  const Sound c_120{131, 262}, d_120{294, 262}, gap_120{0, 37};
  const Case cases[] = {
      {"forward", true, 8, {c_125, gap_125, d_125, gap_125, c_125, gap_125}},
      {"reverse", false, 7, {d_120, gap_120, c_120, gap_120, d_125, gap_125}},
  };
  for (const Case& c : cases) {
    Fixture f(kExample);
    f.PressKeyAtSend(c.press_at_send);
    f.Play(c.forward);
    f.output.RunUntilIdle();
    std::vector<Sound> sounds;
    const std::vector<TakenPart>& taken = f.output.Taken();
    for (std::size_t k = 0; k < taken.size(); ++k) {
      sounds.push_back({taken[k].part.frequency_hz, taken[k].part.duration_ticks});
      if (k > 0) {
        EXPECT_EQ(taken[k].start_tick, taken[k - 1].start_tick + taken[k - 1].part.duration_ticks)
            << c.name << " part " << k;
      }
    }
    EXPECT_TRUE(sounds == c.sounds) << c.name;
  }
}

TEST(Playback, HighlightSitsOnTheCellJustSent) {
  struct Case {
    bool forward;
    int cells;
    int sent;  // cells sent before the key is read
  };
  const Case cases[] = {
      {true, 600, 1},  {true, 600, 16},   {true, 600, 17}, {true, 600, 600},
      {false, 600, 1}, {false, 600, 600}, {false, 17, 1},  {false, 17, 2},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.forward ? "forward" : "reverse") + " of " +
                             std::to_string(c.cells) + " after " + std::to_string(c.sent);
    Fixture f(LongSong(c.cells));
    f.PressKeyAtSend(c.sent + 1);  // the first text sent sets the octave
    f.Play(c.forward);
    const int red_cell = c.forward ? c.sent : c.cells - c.sent + 1;
    const Place red = PlaceOfCell(red_cell);
    EXPECT_EQ(f.TextAt(red.row, red.column), CellAt(f.program.SongString, red_cell, 5)) << name;
    int red_count = 0;
    int green_count = 0;
    for (const ScreenCell& cell : f.console.Screen().cells) {
      red_count += cell.foreground == 4;
      green_count += cell.foreground == 2;
    }
    EXPECT_EQ(f.ColourAt(red.row, red.column), 4) << name;
    EXPECT_EQ(red_count, 5) << name;
    EXPECT_EQ(green_count, 5 * (c.sent - 1)) << name;
    if (c.sent > 1) {
      const Place green = PlaceOfCell(c.forward ? red_cell - 1 : red_cell + 1);
      EXPECT_EQ(f.ColourAt(green.row, green.column), 2) << name;
    }
  }
}

// A key typed before playback starts is read after the first cell: extended keys too, one key
// used up, the rest left for the editor.
TEST(Playback, KeyDuringTheFirstCellEndsIt) {
  for (const bool forward : {true, false}) {
    for (const char* key : {"x", "<f1>", "<up>"}) {
      const std::string name = std::string(forward ? "forward " : "reverse ") + key;
      Fixture f(kExample, std::string(key) + "y");
      f.Play(forward);
      const Strings first_cell = forward ? Strings{"O1 L4 T125", "T125 "} : Strings{"O 2", "D4   "};
      EXPECT_EQ(f.player.sent, first_cell) << name;
      EXPECT_EQ(f.console.PollKey().Text(), "y") << name;
      EXPECT_EQ(f.console.Foreground(), 2) << name;
      // The song in grey, the reverse sweep with its step shown the other way round, one cell red.
      const std::string row = forward ? kExample : Song({"T125 ", "C4   ", "<    ", "D4   "});
      const int red_column = forward ? 1 : 16;
      for (int column = 1; column <= 20; ++column) {
        EXPECT_EQ(char(f.console.Screen().At(1, column).character), row[column - 1])
            << name << " column " << column;
        const bool red = column >= red_column && column < red_column + 5;
        EXPECT_EQ(f.ColourAt(1, column), red ? 4 : 8) << name << " column " << column;
      }
    }
  }
}

// A song with no cells never reaches a key read of its own, so it waits for one.
TEST(Playback, EmptySongWaitsForAKey) {
  for (const bool forward : {true, false}) {
    Fixture f("", "<wait>x");
    f.Play(forward);
    EXPECT_EQ(f.player.sent, forward ? Strings{"O1 L4 T125"} : Strings{"O 1"});
    EXPECT_EQ(f.console.Foreground(), 2);
    EXPECT_EQ(f.console.PollKey().Text(), "");
  }
}

// Every wait of the player shows what was printed before it, in the editor too: the second of
// two notes typed at once waits for the first, and the first's cell is on the terminal by then.
TEST(Playback, PlayerShowsTheScreenBeforeItWaits) {
  ProgramFixture f;
  f.program.SongString = "T125 ";
  f.console.PrintLine("before the wait");
  f.player.PlayMusicString("c");
  EXPECT_NE(f.terminal.RowText(1).find("before the wait"), 0u) << "nothing waited yet";
  f.console.PrintLine("second");
  f.player.PlayMusicString("d");
  EXPECT_EQ(TrimRight(f.terminal.RowText(2)), "second");
}

// A song that sounds nothing would spin through identical passes, writing to the terminal on each;
// it sleeps until input instead. Here the key comes only after a pause, which no poll gets past.
// Whether a pass sounded anything is what it queued: cells that hold the letters of notes and
// pauses but queue nothing sleep too.
TEST(Playback, SilentSongSleepsUntilInput) {
  const std::string songs[] = {
      Song({"T125 ", ">    "}),
      Song({"T125 ", "MN   ", "ML   ", "MS   ", "MF   ", "P0   ", "O3   ", "L8   ", "T200 ",
            "     ", "<    ", ">    "}),
      Song({"T125 ", "MB   ", "P0   "}),
  };
  for (const std::string& song : songs) {
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(song + (forward ? " forwards" : " backwards"));
      Fixture f(song, "<wait>x");
      EXPECT_NO_THROW(f.Play(forward));
      // A pass or two until the frame stops changing (the first clears in another colour), each
      // pass a frame a cell at most.
      const size_t cells = song.size() / 5;
      EXPECT_LT(f.player.sent.size(), 4 * (cells + 1));
      EXPECT_LT(size_t(f.terminal.PresentCount()), 3 * (cells + 2));
    }
  }
}

std::string Repeated(std::string_view cell, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += cell;
  return text;
}

// Songs from files: refused cells, start octaves the player cannot take, songs past the screen.
TEST(Playback, BadSongsEndWithErrorFive) {
  struct Case {
    const char* name;
    bool forward;
    std::string song;
    int error;              // 0: plays on until the key pressed in the second pass
    std::string last_sent;  // "" when nothing may be sent
  };
  const Case cases[] = {
      {"refused cell", true, Song({"T125 ", "C4   ", "X    "}), 5, "X    "},
      {"refused cell backwards", false, Song({"T125 ", "X    ", "C4   "}), 5, "X    "},
      {"start octave -5", false, "O6   " + Repeated("<    ", 6), 5, "O-5"},
      {"start octave 7", false, "O0   " + Repeated(">    ", 6), 5, "O 7"},
      {"800 cells", true, LongSong(800), 0, "T255 "},
      {"801 cells: sent, then no place", true, LongSong(801), 5, CellAt(LongSong(801), 801, 5)},
      {"800 cells backwards", false, LongSong(800), 0, CellAt(LongSong(800), 800, 5)},
      {"801 cells backwards: no place", false, LongSong(801), 5, ""},
  };
  for (const Case& c : cases) {
    Fixture f(c.song);
    f.PressKeyAtSend(CellCount(c.song, 5) + 2);
    int error = 0;
    try {
      f.Play(c.forward);
    } catch (const BasicError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(f.player.sent.empty() ? "" : f.player.sent.back(), c.last_sent) << c.name;
    EXPECT_EQ(f.program.SongString, c.song) << c.name;
  }
}

}  // namespace
