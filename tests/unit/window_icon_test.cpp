// The program's icon: the VGA font's double note, green on black, at every size; and the icon
// files in the tree are the ones the icon tool draws today.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "textmode/console_font.h"
#include "textmode/palette.h"
#include "window/program_icon.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing icon is compared as an empty
// one.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ProgramIcon, IsTheDoubleNoteScaledWithoutBlur) {
  const ConsoleFont font = LoadConsoleFont();
  for (const int size : {16, 48, 256}) {
    const std::vector<uint32_t> pixels = ProgramIcon(font, size);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size * size));
    // The sizes are multiples of 8, so each glyph pixel becomes a whole square block: at size 48
    // the scale is 6, and x = 47 falls in glyph column 7.
    const int scale = size / 8;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint32_t expected = font.Pixel(14, x / scale, y / scale) ? VgaColour(2) : 0;
        ASSERT_EQ(pixels[static_cast<size_t>(y * size + x)], expected)
            << "size " << size << " at " << x << "," << y;
      }
    }
  }
  const std::string svg = ProgramIconSvg(font);
  // A backward search from position 0 can only match at the very start, so this is a prefix test.
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  int lit = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) lit += font.Pixel(14, x, y);
  }
  size_t squares = 0;
  // Each lit glyph pixel must be a green square of its own; joining neighbours into one shape
  // would lower the count.
  for (size_t at = svg.find("fill=\"#00AA00\""); at != std::string::npos;
       at = svg.find("fill=\"#00AA00\"", at + 1)) {
    ++squares;
  }
  EXPECT_EQ(squares, static_cast<size_t>(lit)) << svg;
}

// A change of the font or of the drawing without `make icons` leaves stale files behind.
TEST(ProgramIcon, FilesInTheTreeAreTheToolsOwn) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const fs::path drawn = fs::temp_directory_path() / ("lurutin-icons-" + std::to_string(getpid()));
  ASSERT_EQ(std::system((std::string(LURUTIN_ICONS_TOOL) + " " + drawn.string()).c_str()), 0);
  const fs::path committed = fs::path(LURUTIN_SOURCE_DIR) / "data" / "icons";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(drawn)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), drawn);
    EXPECT_EQ(Contents(entry.path()), Contents(committed / relative)) << relative;
    ++files;
  }
  // The loop above cannot see a committed file that the tool no longer draws, so the tree is
  // walked the other way too.
  for (const auto& entry : fs::recursive_directory_iterator(committed)) {
    if (entry.is_regular_file()) {
      EXPECT_TRUE(fs::exists(drawn / fs::relative(entry.path(), committed))) << entry.path();
    }
  }
  EXPECT_GT(files, 0);
  fs::remove_all(drawn);
}

}  // namespace
