/*
 * Reads a number or takes an octave step, and acts on it if it lies in range. Octave and tempo go
 * to the player first and then into the song, the octave as a new cell and the tempo in the
 * header. The note length goes to neither: it waits in NoteLength for the note commands to use.
 */
#include "editor/setting_commands.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "song/program.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "text/number_text.h"
#include "text/text.h"

namespace {

constexpr float kShortestLength = 64;
constexpr float kLowestOctave = 0;
constexpr float kHighestOctave = 6;
constexpr float kSlowestTempo = 32;
constexpr float kFastestTempo = 255;

// ">    " or "<    ": the step, then blanks to the cell's end.
std::string StepCell(char step, int16_t width) {
  // PassStrings compares whole cells with a step and width - 1 blanks to swap steps in a backward
  // pass, so this layout must stay the same as the one built there.
  return std::string(1, step) + Blanks(width - 1);
}

}  // namespace

void SetNoteLength(Program& program) {
  const float previous = program.NoteLength;
  program.NoteLength = program.console.InputNumber("Nuotin pituus (1-64): ");
  // The entry is already stored, so a bad one is undone here: 65 brings the previous length back,
  // while 1 and 64 are kept.
  if (program.NoteLength < 1 || program.NoteLength > kShortestLength) {
    program.NoteLength = previous;
  }
  program.console.ClearScreen();
}

// An entry outside the range stays in CurrentOctave although the player never hears of it; the
// octave steps then count from it.
void SetOctave(Program& program) {
  program.CurrentOctave = program.console.InputNumber("Oktaavi (0-6): ");
  const float octave = program.CurrentOctave;
  if (octave >= kLowestOctave && octave <= kHighestOctave) {
    program.player.PlayMusicString("o" + NumberText(octave));
    AppendCell(program.SongString, MakeCell('O', octave, program.CellWidth));
  }
  program.console.ClearScreen();
}

void SetTempo(Program& program) {
  const float tempo = program.console.InputNumber("Tempo (32-255): ");
  if (tempo >= kSlowestTempo && tempo <= kFastestTempo) {
    program.player.PlayMusicString("t" + NumberText(tempo));
    RewriteHeader(program.SongString, tempo, program.CellWidth);
  }
  program.console.ClearScreen();
}

// At octave 6 nothing is sent or appended. From 5, the step is sent, its cell is added and
// CurrentOctave becomes 6.
void OctaveUp(Program& program) {
  if (program.CurrentOctave < kHighestOctave) {
    program.player.PlayMusicString(">");
    AppendCell(program.SongString, StepCell('>', program.CellWidth));
    program.CurrentOctave += 1;
  }
}

// Stops at 0 in the same way. RandomNote relies on this check and has none of its own.
void OctaveDown(Program& program) {
  if (program.CurrentOctave > kLowestOctave) {
    program.player.PlayMusicString("<");
    AppendCell(program.SongString, StepCell('<', program.CellWidth));
    program.CurrentOctave -= 1;
  }
}
