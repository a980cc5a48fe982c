#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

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

int main() {
  constexpr int kInternalErrorStatus = 70;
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
  }
  if (const std::string reason = output.NoSoundReason(); !reason.empty()) {
    std::fprintf(stderr, "lurutin: ran without sound: %s\n", reason.c_str());
  }
  if (const std::string lost = output.SoundLostReason(); !lost.empty()) {
    std::fprintf(stderr, "lurutin: sound was lost: %s\n", lost.c_str());
    // The lost device's thread may hold a C library file lock for ever (SDL's disk driver writes
    // through stdio), and the usual exit flushes every file: leave without it.
    std::fflush(stdout);
    _exit(status);
  }
  return status;
}
