#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/back_end_choice.h"
#include "app/command_line.h"
#include "app/command_report.h"
#include "app/main_menu.h"
#include "app/play_once.h"
#include "app/program_run.h"
#include "app/quiet_stderr.h"
#include "app/song_argument.h"
#include "app/song_export.h"
#include "app/vga_font.h"
#include "app/window_refusal.h"
#include "audio/startup_tone_output.h"
#include "songfile/song_rescue.h"
#include "sound/tone_queue.h"
#include "system/ending_signals.h"
#include "system/temporary_file.h"
#include "terminal/ncurses_terminal.h"
#include "terminal/terminal_check.h"
#include "text/terminal_safe.h"
#include "window/sdl_window_terminal.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kInternalErrorStatus = 70;

constexpr int kCannotStartStatus = 1;
// A rescued song goes where the program was started, or home when that takes no file.
std::vector<std::string> RescueDirectories() {
  std::vector<std::string> directories = {"."};
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    directories.emplace_back(home);
  }
  return directories;
}

// The song is kept at an ending before the terminal is touched, since a terminal that has
// stopped reading may hold up what follows; the rescue file is named once the terminal is back.
void WriteRescue() {
  SongRescue::Write();
}

// Too few descriptors, or another start-up failure of the operating system: 1 after one line.
int ReportCannotStart(const std::system_error& error, int report_fd) {
  const int code = error.code().value();
  rlimit limit{};
  if ((code == EMFILE || code == ENFILE) && getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    dprintf(report_fd, "lurutin: too few file descriptors to start (ulimit -n %llu): %s\n",
            static_cast<unsigned long long>(limit.rlim_cur), SafeForTerminal(error.what()).c_str());
  } else {
    dprintf(report_fd, "lurutin: cannot start: %s\n", SafeForTerminal(error.what()).c_str());
  }
  return kCannotStartStatus;
}

// The screen back end.
struct Screen {
  bool in_window = false;
  std::unique_ptr<Terminal> terminal;

  // The terminal is put back before the last lines go to it; the window stays until the sound
  // output has ended, as SDL's video outlives its audio.
  void PutTerminalBack() {
    if (!in_window) terminal.reset();
  }
};

// Takes over the screen the command line chose; 0, or the status after saying why it could not
// on `report_fd`. The window opens here on the main thread, before the sound output starts SDL's
// audio on a thread of its own.
int OpenScreen(CommandLine::Screen asked, Screen& screen, int report_fd) {
  if (ChooseBackEnd(asked) == BackEnd::Window) {
    try {
      screen.terminal = std::make_unique<SdlWindowTerminal>(VgaFont());
      screen.in_window = true;
    } catch (const std::exception& error) {
      dprintf(report_fd, "lurutin: cannot open a window: %s\n",
              SafeForTerminal(error.what()).c_str());
      return kCannotStartStatus;
    }
    return 0;
  }
  if (const std::string refusal = TerminalRefusal(); !refusal.empty()) {
    // It may name what TERM says.
    dprintf(report_fd, "lurutin: %s\n", SafeForTerminal(refusal).c_str());
    return kCannotStartStatus;
  }
  try {
    screen.terminal = std::make_unique<NcursesTerminal>();
  } catch (const std::system_error& error) {
    return ReportCannotStart(error, report_fd);
  } catch (const std::exception& error) {
    dprintf(report_fd, "lurutin: internal error: %s\n", error.what());
    return kInternalErrorStatus;
  }
  return 0;
}

// The reason a song cannot be opened, also in the window, where standard error is often seen
// by nobody (a song opened from a file manager); without a window, standard error alone has it.
void ShowRefusalInWindow(const std::string& reason) {
  QuietStderr quiet_stderr;
  try {
    SdlWindowTerminal window(VgaFont());
    window.SetTitle(kProgramTitle);
    ShowRefusalUntilKey(window, reason);
  } catch (const std::exception&) {
    // No window opened: the line on standard error is all there is.
  }
}

// The program on the screen until it ends.
ProgramRun RunProgram(Screen& screen, ToneQueue& queue, StartupToneOutput& output,
                      SongRescue& rescue, const std::optional<SongArgument>& song) {
  Terminal& terminal = *screen.terminal;
  terminal.OfferWindow(DisplayAvailable());
  ProgramHost host;
  host.rescue = &rescue;
  // Written while signals still find the terminal's handlers; named once the screen is back.
  host.keep_song = [](const Program&) { SongRescue::Write(); };
  // The sound device opens on a thread of its own.
  host.sound_known_fd = output.OpenedFd();
  host.without_sound = [&output] { return !output.NoSoundReason().empty(); };
  return RunProgramOn(terminal, queue, output, host, song);
}

// What stays on standard error; true when the sound was lost.
bool ReportEnd(const ProgramRun& end, StartupToneOutput& output) {
  // The alternate screen took the ending's words with it; they stay here.
  for (const std::string& line : end.ending.last_words) std::fprintf(stderr, "%s\n", line.c_str());
  SongRescue::Report(STDERR_FILENO);
  if (const std::optional<TerminalSize> refused = end.refused_size) {
    std::fprintf(stderr, "lurutin: needs a window of %d x %d characters; it was %d x %d\n",
                 kScreenColumns, kScreenRows, refused->columns, refused->rows);
    if (DisplayAvailable()) {
      std::fprintf(stderr, "lurutin: `lurutin --window` shows the screen in a window\n");
    }
  }
  if (const std::string reason = output.NoSoundReason(); !reason.empty()) {
    std::fprintf(stderr, "lurutin: ran without sound: %s\n", reason.c_str());
  }
  const std::string lost = output.SoundLostReason();
  if (!lost.empty()) std::fprintf(stderr, "lurutin: sound was lost: %s\n", lost.c_str());
  return !lost.empty();
}

// The full-screen program: the main menu, or the editor with the song the command line names.
int RunFullScreen(const CommandLine& command) {
  std::optional<SongArgument> song;
  if (!command.song_path.empty()) {
    std::string error;
    song = ReadSongArgument(command.song_path, error);
    if (!song) {
      ReportFailure(error);
      if (ChooseBackEnd(command.screen) == BackEnd::Window) ShowRefusalInWindow(error);
      return kFailureStatus;
    }
  }
  // Quiet already while the screen opens: the libraries SDL's video tries (Wayland's, without a
  // runtime directory) complain there, before the program's own line.
  QuietStderr quiet_stderr;
  Screen screen;
  if (const int status = OpenScreen(command.screen, screen, quiet_stderr.Fd()); status != 0) {
    return status;
  }
  // What the program needs of the system is taken here, so that too few descriptors stop it at
  // the start rather than lose a song later.
  std::optional<SongRescue> rescue;
  std::optional<ToneQueue> queue;
  std::optional<StartupToneOutput> output;
  try {
    rescue.emplace(RescueDirectories(), quiet_stderr.Fd());
    queue.emplace();
    output.emplace(*queue);
  } catch (const std::system_error& error) {
    screen.PutTerminalBack();
    return ReportCannotStart(error, quiet_stderr.Fd());
  }
  OnEnding(EndingStep::kWriteRescue, WriteRescue);
  OnEnding(EndingStep::kNameRescue, SongRescue::WriteAndReport);
  ProgramRun end;
  try {
    end = RunProgram(screen, *queue, *output, *rescue, song);
  } catch (const std::exception& error) {
    SongRescue::Write();
    screen.PutTerminalBack();
    quiet_stderr.Restore();
    std::fprintf(stderr, "lurutin: internal error: %s\n", error.what());
    SongRescue::Report(STDERR_FILENO);
    return kInternalErrorStatus;
  }
  screen.PutTerminalBack();
  quiet_stderr.Restore();
  if (ReportEnd(end, *output)) {
    // The lost device's thread may hold a C library file lock for ever (SDL's disk driver writes
    // through stdio), and the usual exit flushes every file: leave without it.
    std::fflush(stdout);
    _exit(end.ending.status);
  }
  return end.ending.status;
}

}  // namespace

int main(int argc, char** argv) {
  InstallEndingSignals();
  OnEnding(EndingStep::kRemoveTemporary, RemovePendingTemporaryFile);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command = ParseCommandLine(arguments);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      return PrintOnStandardOutput(UsageText());
    case CommandLine::Action::kVersion:
      return PrintOnStandardOutput(VersionText());
    case CommandLine::Action::kError:
      std::fprintf(stderr, "lurutin: %s\n%.*s\n", SafeForTerminal(command.error).c_str(),
                   static_cast<int>(kUsageHint.size()), kUsageHint.data());
      return kUsageStatus;
    case CommandLine::Action::kWav:
      return ExportWav(command);
    case CommandLine::Action::kMidi:
      return ExportMidi(command);
    case CommandLine::Action::kPlay:
      try {
        return PlayOnce(command);
      } catch (const std::system_error& error) {
        return ReportCannotStart(error, STDERR_FILENO);
      }
    case CommandLine::Action::kRun:
      return RunFullScreen(command);
  }
  return kInternalErrorStatus;
}
