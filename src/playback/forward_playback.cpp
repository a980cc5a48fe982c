#include "console/console.h"
#include "console/screen.h"
#include "playback/cell_highlight.h"
#include "playback/playback.h"
#include "playback/song_sound.h"
#include "playback/stop_key.h"
#include "song/program.h"
#include "song/song_string.h"
#include "sound/music_player.h"

void ForwardPlayback(Program& program) {
  Console& console = program.console;
  const std::string& song = program.SongString;
  const int16_t width = program.CellWidth;
  const int cells = CellCount(song, width);
  const bool can_sound = CanSound(song);
  StopKey stop_key(console);
  for (;;) {
    console.ClearScreen();
    console.SetForeground(kSongColour);
    console.MoveCursor(1, 1);
    console.PrintLine(song);
    if (can_sound) {
      // Out with the redraw while a note may still be sounding, not in the one tick the header
      // and "O1 L4 T125" leave before the first note is due. (A silent song would only write the
      // grey frame and the red one to the terminal on every pass.)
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
    // Nothing sounds and every pass draws the same: sleep until input instead of spinning.
    if (!can_sound) console.WaitWhileIdle();
  }
}
