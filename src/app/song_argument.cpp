/*
 * Turns a command-line path into a song with its name and kind, or into one line saying why not.
 * The kind is settled from the name before the file is opened, since it decides how the song is
 * read. A BasicError raised while reading becomes the error line.
 */
#include "app/song_argument.h"

#include <cctype>
#include <string_view>

#include "song/song_string.h"
#include "songfile/file_kinds.h"
#include "songfile/song_layouts.h"
#include "songfile/text_file.h"
#include "text/basic_error.h"

namespace {

// The ending in lower case when it names a kind; any case is taken, as names typed on other
// systems come in capitals.
std::optional<std::string> KindOf(std::string_view path) {
  // Stopping at a slash too keeps a directory's dot from counting: "a.b/song" has no ending,
  // "a.b/song.MUS" gives ".mus".
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string_view::npos || path[dot] != '.') return std::nullopt;
  std::string ending(path.substr(dot));
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const SongFileKind* kind = SongFileKindOf(ending);
  if (kind == nullptr || !kind->on_command_line) return std::nullopt;
  return ending;
}

}  // namespace

std::optional<SongArgument> ReadSongArgument(const std::string& path, std::string& error) {
  const std::optional<std::string> kind = KindOf(path);
  if (!kind) {
    error = path + ": not a song file (the name must end in " + CommandLineEndings() + ")";
    return std::nullopt;
  }
  try {
    TextFileReader file(HostFilePath{path});
    SongArgument argument{ReadSong(file, *kind, kCellWidth),
                          path.substr(0, path.size() - kind->size()), *kind};
    // Closed inside the try, so a BasicError raised here is reported as well.
    file.Close();
    return argument;
  } catch (const BasicError& refused) {
    error = path + ": " + ErrorMessage(refused.number) + " (error " +
            std::to_string(refused.number) + ")";
    return std::nullopt;
  }
}
