/*
 * Turns a font into C++ source text and puts it in place by rename. The text is complete in memory
 * before a file is opened, so a font that fails to load leaves the target untouched. It then goes
 * to a scratch file beside the target, which is renamed over it.
 */
#include "font_source_file.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

std::string FontSource(const ConsoleFont& font) {
  std::string source =
      "// Made at build time from the console fonts; not edited by hand.\n"
      "#include \"app/vga_font.h\"\n\n"
      "const ConsoleFont& VgaFont() {\n"
      "  static const ConsoleFont font{{{\n";
  // The longest row, with a three-digit number, is 64 characters and a null.
  char line[80];
  for (int byte = 0; byte < 256; ++byte) {
    const Glyph& glyph = font.glyphs[static_cast<size_t>(byte)];
    std::snprintf(
        line, sizeof line,
        "      {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X},  // %d\n",
        glyph[0], glyph[1], glyph[2], glyph[3], glyph[4], glyph[5], glyph[6], glyph[7], byte);
    source += line;
  }
  source +=
      "  }}};\n"
      "  return font;\n"
      "}\n";
  return source;
}

}  // namespace

int WriteFontSourceFile(const char* program, const char* target_name,
                        const std::function<ConsoleFont()>& load) {
  const std::filesystem::path target = target_name;
  std::string source;
  try {
    source = FontSource(load());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
    return 1;
  }
  const std::filesystem::path scratch = target.string() + ".new";
  std::error_code error;
  {
    // The inner block closes the scratch file before the rename.
    std::ofstream file(scratch, std::ios::binary);
    file << source;
    // A failed open shows here too, since the stream stays failed.
    if (!file.flush()) error = std::make_error_code(std::errc::io_error);
  }
  if (!error) std::filesystem::rename(scratch, target, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, target.c_str(),
                 error.message().c_str());
    // This overwrites the error, so the message has to be printed first.
    std::filesystem::remove(scratch, error);
    return 1;
  }
  return 0;
}
