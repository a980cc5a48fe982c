#pragma once

// The running program, put together once for every host (the terminal, the window, the page): the
// console, the error trap, the player and the program on the host's screen and sound output,
// started at the menu or with a song already open.

#include <functional>
#include <optional>
#include <string_view>

#include "app/song_argument.h"
#include "console/program_end.h"
#include "console/terminal.h"

class SongRescue;
class ToneOutput;
class ToneQueue;
struct Program;

// The program's name in a window's title bar or a terminal's title.
inline constexpr std::string_view kProgramTitle = "Lurutin";

// What only the host knows.
struct ProgramHost {
  // Kept up to date with the song while the program runs, when the host has one.
  SongRescue* rescue = nullptr;
  // Keeps the song after an ending the user did not choose (an error, a break): where it goes
  // and how it is named are the host's.
  std::function<void(const Program&)> keep_song;
  // Told of the program when it starts, and of null when it has ended.
  std::function<void(Program*)> running;
  // True when the program runs without sound; asked at the start, or when the sound device has
  // opened if that is still under way: once `sound_known_fd` is readable.
  std::function<bool()> without_sound;
  int sound_known_fd = -1;
};

// How a run ended.
struct ProgramRun {
  ProgramEnd ending{0};
  // The size of a window too small to draw in, when the program ended refusing it.
  std::optional<TerminalSize> refused_size;
};

// Runs the program on `terminal` and `output` until it ends.
ProgramRun RunProgramOn(Terminal& terminal, ToneQueue& queue, ToneOutput& output,
                        const ProgramHost& host, const std::optional<SongArgument>& song);
