#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/back_end_choice.h"
#include "app/main_menu.h"
#include "app/quiet_stderr.h"
#include "audio/startup_tone_output.h"
#include "console/console.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "terminal/ncurses_terminal.h"
#include "text/random.h"
#include "window/sdl_window_terminal.h"

int main(int argc, char** argv) {
  constexpr int kInternalErrorStatus = 70;
  constexpr int kNoWindowStatus = 1;
  // SDL's video starts here on the main thread, before the sound output starts SDL's audio on a
  // thread of its own; and it ends after the sound output has.
  std::unique_ptr<SdlWindowTerminal> window;
  if (ChooseBackEnd(argc, argv) == BackEnd::Window) {
    try {
      window = std::make_unique<SdlWindowTerminal>();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "lurutin: cannot open a window: %s\n", error.what());
      return kNoWindowStatus;
    }
  }
  QuietStderr quiet_stderr;
  ToneQueue queue;
  StartupToneOutput output(queue);
  int status = 0;
  std::optional<TerminalSize> refused_size;
  try {
    std::optional<NcursesTerminal> terminal_screen;
    Terminal& terminal = window ? static_cast<Terminal&>(*window) : terminal_screen.emplace();
    Console console(terminal);
    ErrorTrap trap(console);
    MusicPlayer player(queue, output);
    Random random;
    Program program(console, player, random, trap);
    status = RunProgram(program);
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
    if (DisplayAvailable()) {
      std::fprintf(stderr, "lurutin: `lurutin --window` shows the screen in a window\n");
    }
  }
  if (const std::string reason = output.NoSoundReason(); !reason.empty()) {
    std::fprintf(stderr, "lurutin: ran without sound: %s\n", reason.c_str());
  }
  return status;
}
