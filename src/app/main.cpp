#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/back_end_choice.h"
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
#include "song/song_rescue.h"
#include "songfile/rescue_copy.h"
#include "songfile/save_signals.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "terminal/ncurses_terminal.h"
#include "terminal/terminal_check.h"
#include "terminal/terminal_restore.h"
#include "text/random.h"
#include "window/sdl_window_terminal.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kInternalErrorStatus = 70;

constexpr int kCannotStartStatus = 1;
constexpr std::string_view kTitle = "Lurutin";
constexpr std::string_view kNoSoundTitle = "Lurutin (ei \x84\x84nt\x84)";

// The editor with the song in place of a new one, as the editor's "3" leaves it.
void EditOpenedSong(Program& program, const SongArgument& song) {
  StartEditor(program);
  program.SongString = song.song;
  program.SongFileName = song.name;
  program.FileKind = song.kind;
  MarkSongOnFile(program);
  EditorLoop(program);
}

// A rescued song goes where the program was started, or home when that takes no file.
std::vector<std::string> RescueDirectories() {
  std::vector<std::string> directories = {"."};
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    directories.emplace_back(home);
  }
  return directories;
}

// What a signal that ends the program does before the terminal's handler lets it end: no
// half-saved file stays behind, and the song is kept.
void OnEndingSignal() {
  RemovePendingTemporaryFile();
  SongRescue::WriteAndReport();
}

// The full-screen program: the main menu, or the editor with the song the command line names.
int RunFullScreen(const CommandLine& command) {
  std::optional<SongArgument> song;
  if (!command.song_path.empty()) {
    std::string error;
    song = ReadSongArgument(command.song_path, error);
    if (!song) return ReportFailure(error);
  }
  // Quiet already while SDL's video starts: the libraries it tries (Wayland's without a
  // runtime directory) complain there, before the program's own line.
  QuietStderr quiet_stderr;
  // SDL's video starts here on the main thread, before the sound output starts SDL's audio on a
  // thread of its own; and it ends after the sound output has.
  std::unique_ptr<SdlWindowTerminal> window;
  if (ChooseBackEnd(command.screen) == BackEnd::Window) {
    try {
      window = std::make_unique<SdlWindowTerminal>();
    } catch (const std::exception& error) {
      quiet_stderr.Restore();
      std::fprintf(stderr, "lurutin: cannot open a window: %s\n", error.what());
      return kCannotStartStatus;
    }
  } else if (const std::string refusal = TerminalRefusal(); !refusal.empty()) {
    quiet_stderr.Restore();
    std::fprintf(stderr, "lurutin: %s\n", refusal.c_str());
    return kCannotStartStatus;
  }
  SongRescue rescue(RescueDirectories(), quiet_stderr.Fd());
  SetLastActOnSignal(OnEndingSignal);
  ToneQueue queue;
  StartupToneOutput output(queue);
  ProgramEnd ending{0};
  std::optional<TerminalSize> refused_size;
  try {
    // In the window no terminal needs putting back, but a signal still keeps the song.
    std::optional<TerminalRestore> window_signals;
    std::optional<NcursesTerminal> terminal_screen;
    if (window) {
      window_signals.emplace();
      window->WhenReadable(output.OpenedFd(), [&window, &output] {
        if (!output.NoSoundReason().empty()) window->ShowNoSound();
      });
    } else {
      terminal_screen.emplace();
      terminal_screen->SetTitle(kTitle);
      terminal_screen->OfferWindow(DisplayAvailable());
      // The sound device opens on a thread of its own; the title tells when it did not.
      terminal_screen->WhenReadable(output.OpenedFd(), [&terminal_screen, &output] {
        if (!output.NoSoundReason().empty()) terminal_screen->SetTitle(kNoSoundTitle);
      });
    }
    Terminal& terminal = window ? static_cast<Terminal&>(*window) : *terminal_screen;
    Console console(terminal);
    ErrorTrap trap(console);
    MusicPlayer player(queue, output);
    // A long note must not leave the window unanswered: a close request ends the program at
    // once, a resize is drawn, the window manager's ping is answered.
    if (window) {
      player.SetWhileWaiting([&window] { window->AnswerWindow(); },
                             SdlWindowTerminal::kAnswerIntervalMs);
    }
    Random random;
    Program program(console, player, random, trap);
    program.rescue = &rescue;
    if (song) {
      ending = RunToEnd(program, [&song](Program& p) { EditOpenedSong(p, *song); });
    } else {
      ending = RunToEnd(program);
    }
    // Written while signals still find the terminal's handlers; named once the screen is back.
    if (!ending.last_words.empty()) SongRescue::Write();
    refused_size = console.RefusedSize();
  } catch (const std::exception& error) {
    SongRescue::Write();
    quiet_stderr.Restore();
    std::fprintf(stderr, "lurutin: internal error: %s\n", error.what());
    SongRescue::Report(STDERR_FILENO);
    return kInternalErrorStatus;
  }
  quiet_stderr.Restore();
  // The alternate screen took the ending's words with it; they stay here.
  for (const std::string& line : ending.last_words) std::fprintf(stderr, "%s\n", line.c_str());
  SongRescue::Report(STDERR_FILENO);
  if (refused_size) {
    std::fprintf(stderr, "lurutin: needs a window of %d x %d characters; it was %d x %d\n",
                 kScreenColumns, kScreenRows, refused_size->columns, refused_size->rows);
    if (DisplayAvailable()) {
      std::fprintf(stderr, "lurutin: `lurutin --window` shows the screen in a window\n");
    }
  }
  if (const std::string reason = output.NoSoundReason(); !reason.empty()) {
    std::fprintf(stderr, "lurutin: ran without sound: %s\n", reason.c_str());
  }
  if (const std::string lost = output.SoundLostReason(); !lost.empty()) {
    std::fprintf(stderr, "lurutin: sound was lost: %s\n", lost.c_str());
    // The lost device's thread may hold a C library file lock for ever (SDL's disk driver writes
    // through stdio), and the usual exit flushes every file: leave without it.
    std::fflush(stdout);
    _exit(ending.status);
  }
  return ending.status;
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
