#pragma once

// What the command line asks for, read without touching anything: a pure function over the
// arguments, so every form and every refusal is tested without a terminal or a sound device.

#include <span>
#include <string>
#include <string_view>

struct CommandLine {
  enum class Action {
    kRun,      // the full-screen program: the main menu, or the editor with `song_path`
    kHelp,     // usage on standard output
    kVersion,  // the version on standard output
    kWav,      // one pass of `song_path` rendered to `output_path`
    kMidi,     // one pass of `song_path` written to `output_path` as a MIDI file
    kPlay,     // one pass of `song_path` through the sound device, progress on standard error
    kError,    // `error` says what was wrong, in one line
  };
  Action action = Action::kRun;
  std::string song_path;    // empty for the main menu
  std::string output_path;  // for kWav and kMidi
  bool reverse = false;     // the pass goes from the last cell to the first
  // Where the full-screen program shows its screen.
  enum class Screen { kChoose, kTerminal, kWindow };
  Screen screen = Screen::kChoose;
  std::string error;
};

// `arguments` without the program's own name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The text of --help and of --version, each ending in a line end.
std::string UsageText();
std::string VersionText();
// The line after a refused command line.
inline constexpr std::string_view kUsageHint = "Try 'lurutin --help' for more information.";
