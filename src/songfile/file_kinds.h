#pragma once

// The kinds of song file, by their ending: the key that picks one in the save and open menus,
// how the song lies in it, whether a song given on the command line may be one, and its media
// type. The page's build reads this table for its open and download buttons (src/web/).

#include <string>
#include <string_view>

struct SongFileKind {
  std::string_view ending;  // in lower case, with its dot
  char menu_key;
  bool statements;              // PLAY statements of twelve cells (song_layouts.h); else one line
  bool on_command_line;         // a song given on the command line may be of this kind
  std::string_view media_type;  // what a browser is told a download of it is
};

// In the order the program's texts name them.
inline constexpr SongFileKind kSongFileKinds[] = {
    {".mus", '1', false, true, "application/octet-stream"},
    {".txt", '3', false, true, "text/plain"},
    {".bas", '2', true, true, "text/plain"},
};

// The kind with this ending, in lower case; null for none.
const SongFileKind* SongFileKindOf(std::string_view ending);
// The kind the menu key picks; null for none.
const SongFileKind* SongFileKindOfMenuKey(char key);
// The endings a command line may give, as the texts list them: ".mus, .txt or .bas".
std::string CommandLineEndings();
