#include "app/command_line.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Action = CommandLine::Action;

// One row per option: its name, the name of its value (empty when it takes none), the action it
// asks for (kRun when it only sets something), what it sets, and its line in the usage.
struct Option {
  std::string_view name;
  std::string_view value_name;
  Action action;
  void (*apply)(CommandLine& command, std::string_view value);
  std::string_view summary;
};

void SetOutput(CommandLine& command, std::string_view value) {
  command.output_path = value;
}
void Nothing(CommandLine&, std::string_view) {}

constexpr Option kOptions[] = {
    {"--wav", "OUT.wav", Action::kWav, SetOutput,
     "render one pass of SONG to a 16-bit mono 48 kHz WAV file"},
    {"--midi", "OUT.mid", Action::kMidi, SetOutput,
     "write one pass of SONG as a standard MIDI file"},
    {"--play", "", Action::kPlay, Nothing, "play one pass of SONG without the full-screen program"},
    {"--reverse", "", Action::kRun, [](CommandLine& c, std::string_view) { c.reverse = true; },
     "with --wav, --midi or --play: the pass runs backwards"},
    {"--help", "", Action::kHelp, Nothing, "show this help and end"},
    {"--version", "", Action::kVersion, Nothing, "show the version and end"},
};

const Option* FindOption(std::string_view name) {
  if (name == "-h") name = "--help";
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

CommandLine Refused(std::string error) {
  CommandLine command;
  command.action = Action::kError;
  command.error = std::move(error);
  return command;
}

bool NeedsSong(Action action) {
  return action == Action::kWav || action == Action::kMidi || action == Action::kPlay;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine command;
  bool help = false;
  bool version = false;
  std::vector<std::string_view> songs;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (options_ended || argument == "-" || !argument.starts_with("-")) {
      songs.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    std::optional<std::string_view> attached;  // --wav=OUT.wav
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      attached = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
    }
    const Option* option = FindOption(argument);
    const std::string name(argument);
    if (!option) return Refused("unknown option '" + name + "'");
    std::string_view value;
    if (!option->value_name.empty()) {
      if (attached) {
        value = *attached;
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      }
      if (value.empty()) return Refused("option '" + name + "' needs a file name");
    } else if (attached) {
      return Refused("option '" + name + "' takes no value");
    }
    option->apply(command, value);
    if (option->action == Action::kHelp) {
      help = true;
    } else if (option->action == Action::kVersion) {
      version = true;
    } else if (option->action != Action::kRun) {
      if (command.action != Action::kRun && command.action != option->action) {
        return Refused("choose one of --wav, --midi and --play");
      }
      command.action = option->action;
    }
  }
  if (help || version) {
    command.action = help ? Action::kHelp : Action::kVersion;
    return command;
  }
  if (songs.size() > 1) {
    return Refused("one song at a time, but " + std::to_string(songs.size()) + " were given");
  }
  if (!songs.empty()) command.song_path = songs.front();
  if (NeedsSong(command.action) && songs.empty()) {
    return Refused("--wav, --midi and --play need a song file");
  }
  if (command.reverse && !NeedsSong(command.action)) {
    return Refused("--reverse goes with --wav, --midi or --play");
  }
  return command;
}

std::string UsageText() {
  std::string text =
      "Usage: lurutin [SONG]\n"
      "       lurutin --wav OUT.wav [--reverse] SONG\n"
      "       lurutin --midi OUT.mid [--reverse] SONG\n"
      "       lurutin --play [--reverse] SONG\n"
      "\n"
      "A one-voice square-wave music composer for an 80 x 50 character terminal.\n"
      "Without SONG it starts at the main menu; with SONG (a .mus, .txt or .bas file)\n"
      "it starts in the editor with that song opened.\n"
      "\n"
      "Options:\n";
  for (const Option& option : kOptions) {
    std::string left = "  " + std::string(option.name);
    if (!option.value_name.empty()) left += " " + std::string(option.value_name);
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
      "\n"
      "Exit status: 0 done, 1 a song or output file could not be used, 2 a wrong command line.\n";
  return text;
}

std::string VersionText() {
  return "lurutin " LURUTIN_VERSION "\n";
}
