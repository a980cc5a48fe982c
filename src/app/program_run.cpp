#include "app/program_run.h"

#include <string_view>

#include "app/main_menu.h"
#include "console/console.h"
#include "editor/editor.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "song/random.h"
#include "songfile/rescue_copy.h"
#include "sound/music_player.h"

namespace {

constexpr std::string_view kNoSoundTitle = "Lurutin (ei \x84\x84nt\x84)";

// The title tells when the program runs without sound, as soon as that is known.
void ShowTitle(Terminal& terminal, const ProgramHost& host) {
  const bool known = host.sound_known_fd < 0;
  const bool silent = known && host.without_sound && host.without_sound();
  terminal.SetTitle(silent ? kNoSoundTitle : kProgramTitle);
  if (known) return;
  terminal.WhenReadable(host.sound_known_fd, [&terminal, without_sound = host.without_sound] {
    if (without_sound && without_sound()) terminal.SetTitle(kNoSoundTitle);
  });
}

// The editor with the song in place of a new one, as the editor's "3" leaves it.
void EditOpenedSong(Program& program, const SongArgument& song) {
  // Green, as the main menu leaves it for the editor and its help page.
  program.console.SetForeground(2);
  StartEditor(program);
  program.SongString = song.song;
  program.SongFileName = song.name;
  program.FileKind = song.kind;
  // As the user found it, from a file or from a link: nothing is unsaved until it changes.
  MarkSongOnFile(program);
  EditorLoop(program);
}

}  // namespace

ProgramRun RunProgramOn(Terminal& terminal, ToneQueue& queue, ToneOutput& output,
                        const ProgramHost& host, const std::optional<SongArgument>& song) {
  ShowTitle(terminal, host);
  Console console(terminal);
  ErrorTrap trap(console);
  MusicPlayer player(queue, output);
  // A long note must not leave a window unanswered: a close request ends the program at once,
  // a resize is drawn, the window manager's ping is answered.
  if (const int interval_ms = terminal.AnswerIntervalMs(); interval_ms > 0) {
    player.SetWhileWaiting([&terminal] { terminal.AnswerWhileWaiting(); }, interval_ms);
  }
  Random random;
  Program program(console, player, random, trap);
  program.rescue = host.rescue;
  // The host hears of the program's end also when it ends in a failure of the program's own.
  struct Running {
    const ProgramHost& host;
    explicit Running(const ProgramHost& h, Program& program) : host(h) {
      if (host.running) host.running(&program);
    }
    ~Running() {
      if (host.running) host.running(nullptr);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running(host, program);
  ProgramRun run;
  if (song) {
    run.ending = RunToEnd(program, [&song](Program& p) { EditOpenedSong(p, *song); });
  } else {
    run.ending = RunToEnd(program);
  }
  if (!run.ending.last_words.empty() && host.keep_song) host.keep_song(program);
  run.refused_size = console.RefusedSize();
  return run;
}
