#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/command_report.h"
#include "app/main_menu.h"
#include "app/play_once.h"
#include "app/quiet_stderr.h"
#include "app/song_argument.h"
#include "app/song_export.h"
#include "audio/startup_tone_output.h"
#include "console/console.h"
#include "editor/editor.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "songfile/save_signals.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "terminal/ncurses_terminal.h"
#include "text/random.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kInternalErrorStatus = 70;

// The editor with the song in place of a new one, as the editor's "3" leaves it.
void EditOpenedSong(Program& program, const SongArgument& song) {
  StartEditor(program);
  program.SongString = song.song;
  program.SongFileName = song.name;
  program.FileKind = song.kind;
  EditorLoop(program);
}

// The full-screen program: the main menu, or the editor with the song the command line names.
int RunFullScreen(const CommandLine& command) {
  std::optional<SongArgument> song;
  if (!command.song_path.empty()) {
    std::string error;
    song = ReadSongArgument(command.song_path, error);
    if (!song) return ReportFailure(error);
  }
  QuietStderr quiet_stderr;
  ToneQueue queue;
  StartupToneOutput output(queue);
  int status = 0;
  std::optional<TerminalSize> refused_size;
  try {
    NcursesTerminal terminal;
    Console console(terminal);
    ErrorTrap trap(console);
    MusicPlayer player(queue, output);
    Random random;
    Program program(console, player, random, trap);
    if (song) {
      status = RunProgram(program, [&song](Program& p) { EditOpenedSong(p, *song); });
    } else {
      status = RunProgram(program);
    }
    refused_size = console.RefusedSize();
  } catch (const std::exception& error) {
    quiet_stderr.Restore();
    std::fprintf(stderr, "lurutin: internal error: %s\n", error.what());
    return kInternalErrorStatus;
  }
  quiet_stderr.Restore();
  if (refused_size) {
    std::fprintf(stderr, "lurutin: needs a window of %d x %d characters; it was %d x %d\n",
                 kScreenColumns, kScreenRows, refused_size->columns, refused_size->rows);
  }
  if (const std::string reason = output.NoSoundReason(); !reason.empty()) {
    std::fprintf(stderr, "lurutin: ran without sound: %s\n", reason.c_str());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command = ParseCommandLine(arguments);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::kError:
      std::fprintf(stderr, "lurutin: %s\n%.*s\n", command.error.c_str(),
                   static_cast<int>(kUsageHint.size()), kUsageHint.data());
      return kUsageStatus;
    case CommandLine::Action::kWav:
      return ExportWav(command);
    case CommandLine::Action::kMidi:
      return ExportMidi(command);
    case CommandLine::Action::kPlay:
      return PlayOnce(command);
    case CommandLine::Action::kRun:
      return RunFullScreen(command);
  }
  return kInternalErrorStatus;
}
