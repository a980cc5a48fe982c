// Draws the program's icon in the hicolor theme's sizes: lurutin_icons FOLDER writes
// FOLDER/hicolor/SIZExSIZE/apps/lurutin.png and FOLDER/hicolor/scalable/apps/lurutin.svg.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "textmode/console_font.h"
#include "window/png_file.h"
#include "window/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lurutin_icons FOLDER\n");
    return 2;
  }
  const std::filesystem::path theme = std::filesystem::path(argv[1]) / "hicolor";
  // Loaded before the first folder is made, and shared by the seven PNG sizes and the SVG.
  const ConsoleFont font = LoadConsoleFont();
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = theme / name / "apps";
    // Folders that already exist are no error, so the tool can run again over its own output.
    std::filesystem::create_directories(folder);
    WritePng(folder / "lurutin.png", size, size, ProgramIcon(font, size));
  }
  const std::filesystem::path folder = theme / "scalable" / "apps";
  std::filesystem::create_directories(folder);
  std::ofstream svg(folder / "lurutin.svg", std::ios::binary);
  svg << ProgramIconSvg(font);
  // Flushing brings out a write error while it can still change the exit status; the destructor
  // would drop it. A file that did not open fails here as well.
  if (!svg.flush()) {
    std::fprintf(stderr, "lurutin_icons: cannot write %s\n", (folder / "lurutin.svg").c_str());
    return 1;
  }
  return 0;
}
