/*
 * Turns the song into a start text and a list of cells with their screen places, then leaves the
 * playing to RunPlayback.
 */
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "playback/cell_highlight.h"
#include "playback/pass_strings.h"
#include "playback/playback.h"
#include "playback/playback_loop.h"
#include "song/program.h"

void ForwardPlayback(Program& program) {
  Console& console = program.console;
  const std::string& song = program.SongString;
  const int16_t width = program.CellWidth;
  PlaybackPass pass;
  // Captures locals by reference, which holds because RunPlayback returns before they go.
  pass.draw = [&] {
    console.ClearScreen();
    console.SetForeground(kSongColour);
    console.MoveCursor(1, 1);
    console.PrintLine(song);
  };
  std::vector<PassString> strings = PassStrings(song, width, PassDirection::Forwards);
  pass.start_text = std::move(strings.front().text);
  // Where each cell stands when the whole song is printed from the top left corner.
  int row = 1;
  int column = 1;
  for (size_t i = 1; i < strings.size(); ++i) {
    // At width 5 on 80 columns, the 16th cell stands at column 76; the next would be at 81, so it
    // moves to column 1 of the row below.
    if (column > kScreenColumns) {
      column = 1;
      ++row;
    }
    pass.cells.push_back({std::move(strings[i].text), row, column});
    column += width;
  }
  RunPlayback(program, pass);
}
