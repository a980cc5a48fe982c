/*
 * Plays the cells last to first. PassStrings supplies the texts with octave steps swapped,
 * BackwardPlaces finds where each cell stands on the screen, and RunPlayback sends and highlights
 * them.
 */
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "playback/cell_highlight.h"
#include "playback/pass_strings.h"
#include "playback/playback.h"
#include "playback/playback_loop.h"
#include "song/program.h"

namespace {

// Walks the cells' places from the end of the song towards the top left corner.
class BackwardPlaces {
 public:
  // Starts one place past the last cell, so Step must come before the first Row or Column. With 85
  // characters on 80 columns this is row 2, column 6; at width 5 the first Step gives column 1,
  // the next row 1, column 76.
  BackwardPlaces(int song_length, int16_t width)
      : row_(song_length / kScreenColumns + 1),
        column_(song_length % kScreenColumns + 1),
        width_(width) {}

  void Step() {
    column_ -= width_;
    if (column_ < 1) {
      column_ = kScreenColumns + 1 - width_;
      --row_;
    }
  }
  int Row() const { return row_; }
  int Column() const { return column_; }

 private:
  int row_;
  int column_;
  int width_;
};

}  // namespace

void ReversePlayback(Program& program) {
  Console& console = program.console;
  const std::string& song = program.SongString;
  const int16_t width = program.CellWidth;
  std::vector<PassString> strings = PassStrings(song, width, PassDirection::Backwards);
  PlaybackPass pass;
  pass.start_text = std::move(strings.front().text);
  BackwardPlaces places(static_cast<int>(song.size()), width);
  for (size_t i = 1; i < strings.size(); ++i) {
    places.Step();
    pass.cells.push_back({std::move(strings[i].text), places.Row(), places.Column()});
  }
  // Draws from pass.cells instead of the song, so the swapped steps are on screen from the start.
  // It refers to `pass` itself, which must therefore stay in place while the lambda is in use.
  pass.draw = [&] {
    console.ClearScreen();
    console.SetForeground(kSongColour);
    console.MoveCursor(1, 1);
    for (const PlacedCell& cell : pass.cells) {
      console.MoveCursor(cell.row, cell.column);
      console.PrintLine(cell.text);
    }
  };
  RunPlayback(program, pass);
}
