#include "console/console.h"
#include "console/screen.h"
#include "playback/cell_highlight.h"
#include "playback/playback.h"
#include "playback/playback_loop.h"
#include "song/program.h"
#include "song/song_string.h"

void ForwardPlayback(Program& program) {
  Console& console = program.console;
  const std::string& song = program.SongString;
  const int16_t width = program.CellWidth;
  PlaybackPass pass;
  pass.draw = [&] {
    console.ClearScreen();
    console.SetForeground(kSongColour);
    console.MoveCursor(1, 1);
    console.PrintLine(song);
  };
  pass.start_text = "O1 L4 T125";
  // Where each cell stands when the whole song is printed from the top left corner.
  int row = 1;
  int column = 1;
  const int cells = CellCount(song, width);
  for (int i = 1; i <= cells; ++i) {
    if (column > kScreenColumns) {
      column = 1;
      ++row;
    }
    pass.cells.push_back({CellAt(song, i, width), row, column});
    column += width;
  }
  RunPlayback(program, pass);
}
