// Writes the source file of VgaFont for the page's build, which has no zlib, from the two console
// fonts stored unpacked: page_font_source FILE.cpp UNICODE_FONT.psf CP865_FONT.psf.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "font_source_file.h"
#include "textmode/console_font.h"
#include "textmode/psf_font.h"

namespace {

PsfFont ReadFont(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) throw std::runtime_error(std::string("cannot open ") + path);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error(std::string("cannot read ") + path);
  return ParsePsfFont(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: page_font_source FILE.cpp UNICODE_FONT.psf CP865_FONT.psf\n");
    return 2;
  }
  return WriteFontSourceFile("page_font_source", argv[1], [argv] {
    return BuildConsoleFont(ReadFont(argv[2]), ReadFont(argv[3]));
  });
}
