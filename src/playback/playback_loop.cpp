#include "playback/playback_loop.h"

#include <optional>

#include "console/console.h"
#include "playback/cell_highlight.h"
#include "song/program.h"
#include "sound/music_player.h"

void RunPlayback(Program& program, const PlaybackPass& pass) {
  Console& console = program.console;
  const MusicPlayer::TextRun run(program.player);
  for (;;) {
    pass.draw();
    const uint64_t parts_before = program.player.PartsQueued();
    program.player.PlayMusicString(pass.start_text);
    if (pass.cells.empty()) {
      console.WaitForKey();  // no cell, so no key read of its own
      console.SetForeground(kPlayedColour);
      return;
    }
    CellHighlight highlight(console);
    for (const PlacedCell& cell : pass.cells) {
      program.player.PlayMusicString(cell.text);
      const std::optional<uint64_t> heard_from = program.player.LatestCallSoundSample();
      highlight.Move(cell.text, cell.row, cell.column);
      if (heard_from) console.HoldFrame(*heard_from);
      if (!console.PollKey().IsNone()) {
        console.ShowHeldFramesNow();  // the key ends playback at once, and the screen with it
        return;
      }
    }
    // A pass that sounded nothing waited for nothing, and the next draws the same frames: sleep
    // until input instead of spinning.
    if (program.player.PartsQueued() == parts_before) console.WaitWhileIdle();
  }
}
