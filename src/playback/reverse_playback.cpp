#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "playback/cell_highlight.h"
#include "playback/playback.h"
#include "playback/song_sound.h"
#include "playback/stop_key.h"
#include "song/program.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "text/number_text.h"

namespace {

constexpr std::string_view kDownStep = "<    ";
constexpr std::string_view kUpStep = ">    ";

// Played backwards, a step down must be taken up and a step up down to pass the same octaves.
std::string Reversed(const std::string& cell) {
  if (cell == kDownStep) return std::string(kUpStep);
  if (cell == kUpStep) return std::string(kDownStep);
  return cell;
}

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
  const int cells = CellCount(song, width);
  const int length = static_cast<int>(song.size());
  const bool can_sound = CanSound(song);
  StopKey stop_key(console);
  for (;;) {
    // The octave a forward play ends in when every octave change is a step from octave 1.
    float start_octave = 1;
    console.ClearScreen();
    console.SetForeground(kSongColour);
    console.MoveCursor(1, 1);
    BackwardPlaces drawn(length, width);
    for (int i = cells; i >= 1; --i) {
      const std::string cell = CellAt(song, i, width);
      if (cell == kDownStep) start_octave -= 1;
      if (cell == kUpStep) start_octave += 1;
      drawn.Step();
      console.MoveCursor(drawn.Row(), drawn.Column());
      console.PrintLine(Reversed(cell));
    }
    program.player.PlayMusicString("O" + NumberText(start_octave));
    if (cells == 0) {
      stop_key.Await();
      console.SetForeground(kPlayedColour);
      return;
    }
    CellHighlight highlight(console);
    BackwardPlaces played(length, width);
    for (int i = cells; i >= 1; --i) {
      const std::string cell = Reversed(CellAt(song, i, width));
      program.player.PlayMusicString(cell);
      played.Step();
      highlight.Move(cell, played.Row(), played.Column());
      if (stop_key.Pressed()) return;
    }
    // Nothing sounds and every pass draws the same: sleep until input instead of spinning.
    if (!can_sound) console.WaitWhileIdle();
  }
}
