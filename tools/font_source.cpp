// Writes the source file of VgaFont from the installed console fonts, at build time:
// lurutin_font_source FILE.cpp.

#include <cstdio>

#include "font_source_file.h"
#include "textmode/console_font.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lurutin_font_source FILE.cpp\n");
    return 2;
  }
  return WriteFontSourceFile("lurutin_font_source", argv[1], LoadConsoleFont);
}
