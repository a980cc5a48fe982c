#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "playback/cell_highlight.h"
#include "playback/playback.h"
#include "playback/playback_loop.h"
#include "song/program.h"
#include "song/song_string.h"
#include "text/number_text.h"

namespace {

// Walks the cells' places from the end of the song towards the top left corner.
class BackwardPlaces {
 public:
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
  const std::string down_step = "<" + std::string(width - 1, ' ');
  const std::string up_step = ">" + std::string(width - 1, ' ');
  // The octave a forward play ends in when every octave change is a step from octave 1.
  float start_octave = 1;
  PlaybackPass pass;
  BackwardPlaces places(static_cast<int>(song.size()), width);
  for (int i = CellCount(song, width); i >= 1; --i) {
    std::string cell = CellAt(song, i, width);
    // Played backwards, a step down must be taken up and a step up down to pass the same octaves.
    if (cell == down_step) {
      start_octave -= 1;
      cell = up_step;
    } else if (cell == up_step) {
      start_octave += 1;
      cell = down_step;
    }
    places.Step();
    pass.cells.push_back({cell, places.Row(), places.Column()});
  }
  pass.draw = [&] {
    console.ClearScreen();
    console.SetForeground(kSongColour);
    console.MoveCursor(1, 1);
    for (const PlacedCell& cell : pass.cells) {
      console.MoveCursor(cell.row, cell.column);
      console.PrintLine(cell.text);
    }
  };
  pass.start_text = "O" + NumberText(start_octave);
  RunPlayback(program, pass);
}
