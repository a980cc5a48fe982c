// The window's picture of the screen the program shows once it has taken some keys, for the
// page's tests to hold the canvas against: lurutin_picture FILE <KEYS writes four 640 x 400 RGBA
// pictures to FILE, one for each blink phase (text and cursor shown; text only; cursor only;
// neither). KEYS, on standard input, is a script of keys as the program's test terminal reads
// them, code page 437 bytes as they are.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/main_menu.h"
#include "program_fixture.h"
#include "textmode/console_font.h"
#include "textmode/text_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lurutin_picture FILE <KEYS\n");
    return 2;
  }
  const std::string keys{std::istreambuf_iterator<char>(std::cin), {}};
  ProgramFixture fixture(keys);
  fixture.Run([](Program& program) { RunProgram(program); });
  const ScriptedTerminal& shown = fixture.terminal;
  const TextCursor cursor{shown.CursorRow(), shown.CursorColumn(), shown.CursorVisible()};
  const ConsoleFont font = LoadConsoleFont();
  std::string rgba;
  Picture picture;
  for (const BlinkPhase phase : {BlinkPhase{true, true}, BlinkPhase{true, false},
                                 BlinkPhase{false, true}, BlinkPhase{false, false}}) {
    DrawPicture(shown.Shown(), font, cursor, phase, picture);
    for (const uint32_t pixel : picture) {
      rgba += {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
               static_cast<char>(pixel), static_cast<char>(0xFF)};
    }
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << rgba;
  return file.good() ? 0 : 1;
}
