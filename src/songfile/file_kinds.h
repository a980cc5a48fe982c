#pragma once

// The kinds of song file, by their ending: the key that picks one in the save and open menus,
// how the song lies in it, and whether a song given on the command line may be one.

#include <string>
#include <string_view>

struct SongFileKind {
  std::string_view ending;  // in lower case, with its dot
  char menu_key;
  bool statements;       // PLAY statements of twelve cells (song_layouts.h); else one line
  bool on_command_line;  // a song given on the command line may be of this kind
};

// In the order the program's texts name them.
inline constexpr SongFileKind kSongFileKinds[] = {
    {".mus", '1', false, true},
    {".txt", '3', false, true},
    {".bas", '2', true, true},
};

// The kind with this ending, in lower case; null for none.
const SongFileKind* SongFileKindOf(std::string_view ending);
// The kind the menu key picks; null for none.
const SongFileKind* SongFileKindOfMenuKey(char key);
// The endings a command line may give, as the texts list them: ".mus, .txt or .bas".
std::string CommandLineEndings();
