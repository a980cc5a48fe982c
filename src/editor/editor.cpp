#include "editor/editor.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key.h"
#include "console/program_end.h"
#include "editor/note_commands.h"
#include "editor/redraw.h"
#include "editor/setting_commands.h"
#include "pages/pages.h"
#include "playback/pass_strings.h"
#include "playback/playback.h"
#include "song/program.h"
#include "song/song_string.h"
#include "songfile/rescue_copy.h"
#include "songfile/song_files.h"
#include "sound/music_player.h"

namespace {

struct KeyBinding {
  // `names`: the keys that run the command, by name, separated by blanks.
  consteval KeyBinding(std::string_view names, void (*run)(Program&)) : command(run) {
    for (Key& key : keys) {
      const size_t end = names.find(' ');
      if (!names.empty()) key = KeyNamed(names.substr(0, end));
      names = end == std::string_view::npos ? "" : names.substr(end + 1);
    }
    if (!names.empty()) throw "more keys than a binding holds";
  }
  Key keys[2];  // no key where a command has only one
  void (*command)(Program&);
};

[[noreturn]] void EndProgram(Program&) {
  throw ProgramEnd{0};
}

// The keys in the order they are tested; no key text appears in two rows.
constexpr KeyBinding kKeyTable[] = {
    {"a A", [](Program& p) { PlayNote(p, 'A'); }},
    {"b B", [](Program& p) { PlayNote(p, 'B'); }},
    {"c C", [](Program& p) { PlayNote(p, 'C'); }},
    {"d D", [](Program& p) { PlayNote(p, 'D'); }},
    {"e E", [](Program& p) { PlayNote(p, 'E'); }},
    {"f F", [](Program& p) { PlayNote(p, 'F'); }},
    {"g G", [](Program& p) { PlayNote(p, 'G'); }},
    {"r R", RandomNote},
    {".", Dot},
    {"l L", SetNoteLength},
    {"o O", SetOctave},
    {"p P", PlayPause},
    {"t T", SetTempo},
    {"+", OctaveUp},
    {"-", OctaveDown},
    {"q Q", ForwardPlayback},
    {"w W", ReversePlayback},
    {"'", Sharpen},
    {"1", [](Program& p) { HelpScreen(p.console); }},
    {"2", SaveSong},
    {"3", OpenSong},
    {"4 Esc", EndProgram},
    {"Backspace", DropLastCell},
};

void RunKeyCommand(Program& program, Key key) {
  if (key.IsNone()) return;
  for (const KeyBinding& binding : kKeyTable) {
    for (Key bound : binding.keys) {
      if (bound == key) {
        binding.command(program);
        return;
      }
    }
  }
}

}  // namespace

[[noreturn]] void Editor(Program& program) {
  StartEditor(program);
  EditorLoop(program);
}

std::string EditorStartSettings() {
  return "MF " + std::string(kStartSettings);
}

void StartEditor(Program& program) {
  program.player.PlayMusicString(EditorStartSettings());
  program.console.ClearScreen();
  program.CurrentOctave = 1;
  program.NoteLength = 4;
  program.CellWidth = kCellWidth;
  program.SongString = NewSongHeader(program.CellWidth);
}

[[noreturn]] void EditorLoop(Program& program) {
  Console& console = program.console;
  for (;;) {
    const Key key = console.PollKey();
    RunKeyCommand(program, key);
    RedrawEditor(program);
    UpdateRescueCopy(program);
    // One key per pass, so a key read means another may be waiting. Otherwise the pass only
    // redrew: sleep unless that changed the screen, as the guard's pass after a 601st cell does.
    if (key.IsNone()) console.WaitWhileIdle();
  }
}
