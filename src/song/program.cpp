#include "song/program.h"

#include "console/console.h"
#include "sound/music_player.h"

Program::Program(Console& console_in, MusicPlayer& player_in, Random& random_in, ErrorTrap& trap_in)
    : console(console_in), player(player_in), random(random_in), trap(trap_in) {
  // While a note plays the program waits inside the player: the screen printed before the call
  // must be out on the terminal by then.
  player.SetBeforeWait([&console = console] { console.Present(); });
  // Playback's highlight is shown when its note is heard, and the player's waits wake for it.
  console.SetHeardClock([&player = player](uint64_t sample) { return player.HeardAtNs(sample); });
  player.SetNextShowing([&console = console] { return console.NextShowingNs(); });
}
