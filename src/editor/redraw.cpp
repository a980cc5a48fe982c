#include "editor/redraw.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "editor/note_commands.h"
#include "song/program.h"
#include "song/song_string.h"
#include "text/number_text.h"
#include "text/text.h"

namespace {

constexpr std::string_view kMenuLines[] = {
    "1. Ohjeet  ",
    "2. Tallenna",
    "3. Avaa    ",
    "4. Lopeta  ",
};
constexpr std::string_view kCellsLeft = " nuottia j\x84ljell\x84";
constexpr std::string_view kSongFull =
    "0 nuottia j\x84ljell\x84! Et voi tehd\x84 pidemp\x84\x84 kappaletta";

}  // namespace

// Nothing is remembered between passes: the blanks around each line cover whatever an earlier
// pass or a prompt left there.
void RedrawEditor(Program& program) {
  Console& console = program.console;
  const std::string& song = program.SongString;
  const int length = static_cast<int>(song.size());

  console.MoveCursor(1, 1);
  console.PrintLine(song);

  // Wipes the text of a cell dropped in this pass.
  if (length > 0) {
    const int after_end = length + 1;
    console.MoveCursor(after_end / kScreenColumns + 1, after_end % kScreenColumns);
    console.PrintLine(Blanks(program.CellWidth));
  }

  // A song long enough to push this below the last row ends in error 5 here.
  console.MoveCursor(length / kScreenColumns + 4, 1);
  console.PrintLine(Blanks(kScreenColumns));
  for (std::string_view line : kMenuLines) console.PrintLine(line);
  console.PrintLine(Blanks(kScreenColumns));

  const int cells = CellCount(song, program.CellWidth);
  if (cells < kSongCapacity) {
    const std::string left = TrimLeft(NumberText(static_cast<float>(kSongCapacity - cells)));
    console.PrintLine(left + std::string(kCellsLeft) + Blanks(40));
    console.PrintLine(Blanks(kScreenColumns));
  }
  if (cells == kSongCapacity) console.PrintLine(std::string(kSongFull) + Blanks(20));
  // Only exactly one cell too many is taken back; longer songs come from files and are kept.
  if (cells == kSongCapacity + 1) {
    console.PrintLine(Blanks(kScreenColumns));
    DropLastCell(program);
  }
}
