/*
 * Turns the program's arguments into a CommandLine, or into a refusal carrying one line of error
 * text, and builds the usage and version texts. One option table feeds both the parser and the
 * option list in the usage, so the two agree on names and values. ParseCommandLine walks the
 * arguments once and gathers the options and songs in a Reading. Rules that need the whole line
 * are checked after that walk, because a song and its options may come in any order.
 */
#include "app/command_line.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "songfile/file_kinds.h"

namespace {

using Action = CommandLine::Action;

// One row per option: its name, the name of its value (empty when it takes none), the action it
// asks for (kRun when it only sets something), what it sets, and its line in the usage.
struct Option {
  std::string_view name;
  // Decides the parsing too: a non-empty name makes TakeOption demand a value, an empty one makes
  // it refuse `--option=value`.
  std::string_view value_name;
  Action action;
  void (*apply)(CommandLine& command, std::string_view value);
  std::string_view summary;
};

void SetOutput(CommandLine& command, std::string_view value) {
  command.output_path = value;
}
// Fills the apply slot of options that store nothing, since TakeOption calls apply without a null
// check.
void Nothing(CommandLine&, std::string_view) {}

// The rows appear in the usage in this order. The lambdas capture nothing, which lets them convert
// to the plain function pointer in `apply`.
constexpr Option kOptions[] = {
    {"--wav", "OUT.wav", Action::kWav, SetOutput,
     "render one pass of SONG to a 16-bit mono 48 kHz WAV file"},
    {"--midi", "OUT.mid", Action::kMidi, SetOutput,
     "write one pass of SONG as a standard MIDI file"},
    {"--play", "", Action::kPlay, Nothing, "play one pass of SONG without the full-screen program"},
    {"--reverse", "", Action::kRun, [](CommandLine& c, std::string_view) { c.reverse = true; },
     "with --wav, --midi or --play: the pass runs backwards"},
    {"--window", "", Action::kRun,
     [](CommandLine& c, std::string_view) { c.screen = CommandLine::Screen::kWindow; },
     "show the screen in a window of its own"},
    {"--terminal", "", Action::kRun,
     [](CommandLine& c, std::string_view) { c.screen = CommandLine::Screen::kTerminal; },
     "show the screen in the terminal even with a display"},
    {"--help", "", Action::kHelp, Nothing, "show this help and end"},
    {"--version", "", Action::kVersion, Nothing, "show the version and end"},
};

// Matches whole names only, so `--rev` is unknown. The pointer leads into the static table and
// stays valid; null means no such option.
const Option* FindOption(std::string_view name) {
  if (name == "-h") name = "--help";
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Starts from a fresh CommandLine, so nothing the earlier options had set travels along with the
// error.
CommandLine Refused(std::string error) {
  CommandLine command;
  command.action = Action::kError;
  command.error = std::move(error);
  return command;
}

bool NeedsSong(Action action) {
  return action == Action::kWav || action == Action::kMidi || action == Action::kPlay;
}

// What the options asked for so far, before the checks of the whole line.
struct Reading {
  CommandLine command;
  // Help and version are kept apart from the action, so `--wav a.wav --help` does not count as two
  // competing actions.
  bool help = false;
  bool version = false;
  std::vector<std::string_view> songs;
};

// Takes the option at `i` (and its value, moving `i` past it); the refusal's text, if any.
std::optional<std::string> TakeOption(std::span<const std::string_view> arguments, size_t& i,
                                      Reading& reading) {
  std::string_view argument = arguments[i];
  std::optional<std::string_view> attached;  // --wav=OUT.wav
  // Splits at the first equals sign only: `--wav=a=b.wav` gives the option `--wav` and the value
  // `a=b.wav`.
  if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
    attached = argument.substr(equals + 1);
    argument = argument.substr(0, equals);
  }
  const std::string name(argument);
  const Option* option = FindOption(argument);
  if (!option) return "unknown option '" + name + "'";
  std::string_view value;
  if (!option->value_name.empty()) {
    if (attached) {
      value = *attached;
    } else if (i + 1 < arguments.size()) {
      // Moves the caller's index as well, or the loop would take the file name for a song next.
      value = arguments[++i];
    }
    // Reached by `--wav` as the last argument, by `--wav=` and by an empty argument after `--wav`.
    if (value.empty()) return "option '" + name + "' needs a file name";
    // `--wav --reverse s.mus` forgot the file name; a file named --reverse is never meant.
    if (value == "--" || FindOption(value.substr(0, value.find('=')))) {
      return "option '" + name + "' needs a file name, not '" + std::string(value) + "'";
    }
  } else if (attached) {
    return "option '" + name + "' takes no value";
  }
  // A second output file would silently win over the first, which is then never written.
  if (!option->value_name.empty() && reading.command.action == option->action) {
    return "option '" + name + "' given twice";
  }
  // Remembered before apply overwrites it: `--window --terminal` goes from kWindow to kTerminal
  // and is refused, while `--window --window` changes nothing and passes.
  const CommandLine::Screen screen = reading.command.screen;
  option->apply(reading.command, value);
  if (screen != CommandLine::Screen::kChoose && screen != reading.command.screen) {
    return "choose one of --window and --terminal";
  }
  Action& action = reading.command.action;
  if (option->action == Action::kHelp) {
    reading.help = true;
  } else if (option->action == Action::kVersion) {
    reading.version = true;
  } else if (option->action != Action::kRun) {
    // kRun here means that no action has been chosen yet. `--play --play` passes because both ask
    // for the same one.
    if (action != Action::kRun && action != option->action) {
      return "choose one of --wav, --midi and --play";
    }
    action = option->action;
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  Reading reading;
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone `-` counts as a song name. After `--` everything does, so `-- -a.mus` opens a file
    // whose name starts with a dash.
    if (options_ended || argument == "-" || !argument.starts_with("-")) {
      reading.songs.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (std::optional<std::string> refusal = TakeOption(arguments, i, reading)) {
      // The first bad option ends the reading at once, so `--help --bogus` is refused even though
      // help was asked for.
      return Refused(std::move(*refusal));
    }
  }
  CommandLine& command = reading.command;
  const std::vector<std::string_view>& songs = reading.songs;
  // Help and the version need nothing else, and win over whatever else was asked.
  if (reading.help || reading.version) {
    // With both given, help wins over the version.
    command.action = reading.help ? Action::kHelp : Action::kVersion;
    return command;
  }
  if (songs.size() > 1) {
    return Refused("one song at a time, but " + std::to_string(songs.size()) + " were given");
  }
  if (!songs.empty()) command.song_path = songs.front();
  // From here on the action is final, so these checks hold wherever the options stood: `s.mus
  // --play` is as good as `--play s.mus`.
  if (NeedsSong(command.action) && songs.empty()) {
    return Refused("--wav, --midi and --play need a song file");
  }
  if (command.reverse && !NeedsSong(command.action)) {
    return Refused("--reverse goes with --wav, --midi or --play");
  }
  // A pass that shows no screen has none to choose.
  if (command.screen != CommandLine::Screen::kChoose && NeedsSong(command.action)) {
    const char* screen = command.screen == CommandLine::Screen::kWindow ? "--window" : "--terminal";
    return Refused(std::string(screen) + " goes with neither --wav, --midi nor --play");
  }
  return command;
}

std::string UsageText() {
  std::string text =
      "Usage: lurutin [--window | --terminal] [SONG]\n"
      "       lurutin --wav OUT.wav [--reverse] SONG\n"
      "       lurutin --midi OUT.mid [--reverse] SONG\n"
      "       lurutin --play [--reverse] SONG\n"
      "\n"
      "A one-voice square-wave music composer for an 80 x 50 character screen: a\n"
      "terminal of that size, or a window of its own (the default without a terminal).\n"
      "Without SONG it starts at the main menu; with SONG (a " +
      CommandLineEndings() +
      " file)\n"
      "it starts in the editor with that song opened.\n"
      "\n"
      "Options:\n";
  // A new table row shows up here by itself, but the synopsis lines above are written by hand.
  for (const Option& option : kOptions) {
    std::string left = "  " + std::string(option.name);
    if (!option.value_name.empty()) left += " " + std::string(option.value_name);
    // Summaries start at column 22: `  --wav OUT.wav` is 15 characters and gets 7 blanks. A left
    // side longer than 20 pushes its summary right but keeps two blanks between them.
    left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
    text += left + std::string(option.summary) + "\n";
  }
  text +=
      "\n"
      "Keys in the editor:\n"
      "  A-G note   P pause   R random note   ' sharp   . dot   L length   O octave\n"
      "  + - octave up/down   T tempo   Q/W play forwards/backwards   Backspace undo\n"
      "  1 help   2 save   3 open   4 or Esc end (without saving)\n"
      "Songs are saved in the current directory unless the name holds a path.\n"
      "\n"
      "Environment:\n"
      "  SDL_AUDIODRIVER  the sound driver (pulseaudio, pipewire, alsa, disk, ...)\n"
      "  SDL_DISKAUDIOFILE  where the disk driver writes its samples\n"
      "  TERM             the terminal type, for the full-screen program\n"
      "  DISPLAY, WAYLAND_DISPLAY  the display the window opens on\n"
      "\n"
      "Exit status: 0 done (also after an error the screen showed), 1 a song, an output\n"
      "file or the sound device could not be used, 2 a wrong command line, 70 an\n"
      "internal error, 255 an error while another one was being reported.\n";
  return text;
}

std::string VersionText() {
  // LURUTIN_VERSION has to be a string literal, because it is joined to its neighbours at compile
  // time.
  return "lurutin " LURUTIN_VERSION
         "\n"
         "Copyright (C) 2026 Lurutin developers\n"
         "License MIT (Expat): <https://spdx.org/licenses/MIT.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}
