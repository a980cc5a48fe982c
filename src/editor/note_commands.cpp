/*
 * Adds, alters or removes the song's last cell. PlayNote, PlayPause and RandomNote go through
 * AddNote, which sounds the note and then appends a cell of CellWidth characters. Sharpen and Dot
 * work the other way round: they edit the last cell in the song, then send it to the player as it
 * now stands.
 */
#include "editor/note_commands.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "editor/setting_commands.h"
#include "song/program.h"
#include "song/random.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "text/number_text.h"
#include "text/text.h"

namespace {

// Code page 437 text: 0x94 is o with diaeresis.
constexpr std::string_view kRandomOctavePrompt = "Satunnaista my\x94s oktaavi(K/E)?";

// Sounds the note at the current length, then records it.
void AddNote(Program& program, char sent_letter, char cell_letter) {
  program.player.PlayMusicString(std::string(1, sent_letter) + NumberText(program.NoteLength));
  AppendCell(program.SongString, MakeCell(cell_letter, program.NoteLength, program.CellWidth));
}

bool IsNoteLetter(char c) {
  return c >= 'A' && c <= 'G';
}

}  // namespace

void PlayNote(Program& program, char letter) {
  const char upper = UpperCase(std::string_view(&letter, 1)).front();
  // For 'c' the player gets 'c' and the cell keeps 'C', the case that IsNoteLetter and Sharpen
  // test for.
  AddNote(program, static_cast<char>(upper - 'A' + 'a'), upper);
}

void PlayPause(Program& program) {
  AddNote(program, 'p', 'P');
}

void RandomNote(Program& program) {
  Console& console = program.console;
  console.PrintLine(kRandomOctavePrompt);
  console.WaitKeyPress();
  const Key key = console.PollKey();
  if (key == KeyNamed("k") || key == KeyNamed("K")) {
    // Drawn in single precision like every other number here; 0 steps down, 2 up.
    const int step = static_cast<int>(program.random.RandomUnit() * 3.0f);
    // A step appends a cell of its own, so one key press can add two cells; a step of 1 leaves the
    // octave alone.
    if (step == 0) OctaveDown(program);
    if (step == 2) OctaveUp(program);
  }
  // A draw of 0.5 gives 3.5, cut to 3, so the letter is D.
  const int letter_index = static_cast<int>(program.random.RandomUnit() * 7.0f);
  const char letter = static_cast<char>('A' + letter_index);
  AddNote(program, letter, letter);
  console.ClearScreen();
}

void Sharpen(Program& program) {
  const char first = FirstCharOfLastCell(program.SongString, program.CellWidth);
  // B and E are left out of the list, so they return here, as do pauses and octave cells.
  if (std::string_view("ACDFG").find(first) == std::string_view::npos) return;
  RewriteSharp(program.SongString, program.NoteLength, program.CellWidth);
  program.player.PlayMusicString(LastCell(program.SongString, program.CellWidth));
}

void Dot(Program& program) {
  std::string& song = program.SongString;
  if (IsNoteLetter(FirstCharOfLastCell(song, program.CellWidth))) {
    // A dot and a blank at the end mean the cell has had its last dot.
    const std::string_view last_two = std::string_view(song).substr(song.size() - 2);
    if (TrimRight(last_two) != ".") {
      // If the text without its trailing blanks has 12 characters, the dot goes to position 13,
      // right after it.
      WriteCharAt(song, static_cast<int>(TrimRight(song).size()) + 1, '.');
    }
  }
  // Whatever the last cell is, it sounds again.
  program.player.PlayMusicString(LastCell(song, program.CellWidth));
}

void DropLastCell(Program& program) {
  std::string& song = program.SongString;
  if (song.size() <= static_cast<std::size_t>(program.CellWidth)) return;
  const char first = FirstCharOfLastCell(song, program.CellWidth);
  // The opposite step goes out before the cell is removed: dropping '<' at octave 3 sends ">" and
  // brings CurrentOctave to 4.
  if (first == '<') {
    program.player.PlayMusicString(">");
    program.CurrentOctave += 1;
  }
  if (first == '>') {
    program.player.PlayMusicString("<");
    program.CurrentOctave -= 1;
  }
  RemoveLastCell(song, program.CellWidth);
}
