#pragma once

// The program-wide values and services every command works on. Commands are free functions
// taking Program&, so a test builds one over fakes.

#include <cstdint>
#include <string>

#include "song/song_string.h"

class Console;
class MusicPlayer;
class Random;
class ErrorTrap;
class SongRescue;
class SongStore;

struct Program {
  Program(Console& console_in, MusicPlayer& player_in, Random& random_in, ErrorTrap& trap_in);

  Console& console;
  MusicPlayer& player;
  Random& random;
  ErrorTrap& trap;

  std::string SongString;  // the song: cells of CellWidth characters, the tempo cell first
  int16_t CellWidth = kCellWidth;
  std::string SongFileName;  // as typed, without extension
  std::string FileKind;      // the ending of a song file kind (songfile/file_kinds.h)
  float NoteLength = 4;      // the editor's settings
  float CurrentOctave = 1;

  // The song as it was last saved or opened: a song that differs is kept by the rescue when
  // the program ends any other way than by the user's own end keys.
  std::string SongOnFile;
  SongRescue* rescue = nullptr;  // none in tests that do not need one
  SongStore* store = nullptr;    // none but in the page
};
