#include <string_view>

#include "app/program.h"
#include "editor/song_string.h"
#include "platform/console.h"
#include "platform/music_player.h"
#include "platform/screen.h"
#include "playback/cell_highlight.h"
#include "playback/playback.h"
#include "playback/stop_key.h"

namespace {

// Only these letters begin a command that queues a part. A song without them sounds nothing, so
// no note covers its redraw, and presenting it early would only write the same frame twice a pass.
bool CanSound(std::string_view song) {
  return song.find_first_of("ABCDEFGNPabcdefgnp") != std::string_view::npos;
}

}  // namespace

void ForwardPlayback(Program& program) {
  Console& console = program.console;
  const std::string& song = program.SongString;
  const int16_t width = program.CellWidth;
  const int cells = CellCount(song, width);
  const bool present_early = CanSound(song);
  StopKey stop_key(console);
  for (;;) {
    console.ClearScreen();
    console.SetForeground(kSongColour);
    console.MoveCursor(1, 1);
    console.PrintText(song, true);
    if (present_early) {
      // Out with the redraw while a note may still be sounding, not in the one tick the header
      // and "O1 L4 T125" leave before the first note is due.
      stop_key.PresentScreen();
    }
    program.player.PlayMusicString("O1 L4 T125");
    if (cells == 0) {
      stop_key.Await();
      console.SetForeground(kPlayedColour);
      return;
    }
    CellHighlight highlight(console);
    int row = 1;
    int column = 1;
    for (int i = 1; i <= cells; ++i) {
      const std::string cell = CellAt(song, i, width);
      program.player.PlayMusicString(cell);
      if (column > kScreenColumns) {
        column = 1;
        ++row;
      }
      highlight.Move(cell, row, column);
      column += width;
      if (stop_key.Pressed()) return;
    }
  }
}
