#include "editor/editor.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "editor/note_commands.h"
#include "editor/redraw.h"
#include "editor/setting_commands.h"
#include "pages/pages.h"
#include "playback/playback.h"
#include "song/program.h"
#include "song/song_string.h"
#include "songfile/rescue_copy.h"
#include "songfile/song_files.h"
#include "sound/music_player.h"
#include "text/basic_error.h"

namespace {

struct KeyBinding {
  std::string_view keys;  // each character is one key text that runs the command
  void (*command)(Program&);
};

[[noreturn]] void EndProgram(Program&) {
  throw ProgramEnd{0};
}

// The keys in the order they are tested; no key text appears in two rows.
constexpr KeyBinding kKeyTable[] = {
    {"aA", [](Program& p) { PlayNote(p, 'A'); }},
    {"bB", [](Program& p) { PlayNote(p, 'B'); }},
    {"cC", [](Program& p) { PlayNote(p, 'C'); }},
    {"dD", [](Program& p) { PlayNote(p, 'D'); }},
    {"eE", [](Program& p) { PlayNote(p, 'E'); }},
    {"fF", [](Program& p) { PlayNote(p, 'F'); }},
    {"gG", [](Program& p) { PlayNote(p, 'G'); }},
    {"rR", RandomNote},
    {".", Dot},
    {"lL", SetNoteLength},
    {"oO", SetOctave},
    {"pP", PlayPause},
    {"tT", SetTempo},
    {"+", OctaveUp},
    {"-", OctaveDown},
    {"qQ", ForwardPlayback},
    {"wW", ReversePlayback},
    {"'", Sharpen},
    {"1", [](Program& p) { HelpScreen(p.console); }},
    {"2", SaveSong},
    {"3", OpenSong},
    {"4\x1b", EndProgram},
    {"\b", DropLastCell},
};

// Extended keys (two characters) and the empty text match nothing.
void RunKeyCommand(Program& program, std::string_view key) {
  if (key.size() != 1) return;
  for (const KeyBinding& binding : kKeyTable) {
    if (binding.keys.find(key.front()) != std::string_view::npos) {
      binding.command(program);
      return;
    }
  }
}

}  // namespace

[[noreturn]] void Editor(Program& program) {
  Console& console = program.console;
  program.player.PlayMusicString("MF O1 L4 T125");
  console.ClearScreen();
  program.CurrentOctave = 1;
  program.NoteLength = 4;
  program.CellWidth = 5;
  program.SongString = NewSongHeader(program.CellWidth);
  for (;;) {
    const std::string key = console.PollKey();
    RunKeyCommand(program, key);
    RedrawEditor(program);
    UpdateRescueCopy(program);
    // One key per pass, so a key read means another may be waiting. Otherwise the pass only
    // redrew: sleep unless that changed the screen, as the guard's pass after a 601st cell does.
    if (key.empty()) console.WaitWhileIdle();
  }
}
