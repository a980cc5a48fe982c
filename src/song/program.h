#pragma once

// The program-wide values and services every command works on. Commands are free functions
// taking Program&, so a test builds one over fakes.

#include <cstdint>
#include <string>

class Console;
class MusicPlayer;
class Random;
class ErrorTrap;

struct Program {
  Program(Console& console_in, MusicPlayer& player_in, Random& random_in, ErrorTrap& trap_in);

  Console& console;
  MusicPlayer& player;
  Random& random;
  ErrorTrap& trap;

  std::string SongString;  // the song: cells of CellWidth characters, the tempo cell first
  int16_t CellWidth = 5;
  std::string SongFileName;  // as typed, without extension
  std::string FileKind;      // ".mus", ".bas" or ".txt"
  float NoteLength = 4;      // the editor's settings
  float CurrentOctave = 1;
};
