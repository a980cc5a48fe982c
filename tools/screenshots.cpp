// Renders the main menu and the editor with a song, as the window draws them, to PNG files for
// the README: lurutin_screenshots FOLDER writes FOLDER/menu.png and FOLDER/editor.png.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "program_fixture.h"
#include "textmode/console_font.h"
#include "textmode/text_picture.h"
#include "window/picture_scaler.h"
#include "window/png_file.h"

namespace {

// The size the window opens at on a 1280 x 1024 display.
constexpr int kWidth = 1280;
constexpr int kHeight = 960;

// The screen the program shows once it has taken these keys and waits for more.
Framebuffer ScreenAfter(const std::string& keys) {
  ProgramFixture fixture(keys);
  fixture.Run([](Program& program) { RunProgram(program); });
  return fixture.console.Screen();
}

void Render(const Framebuffer& screen, const ConsoleFont& font,
            const std::filesystem::path& path) {
  Picture picture;
  DrawPicture(screen, font, {}, {}, picture);
  const PictureScaler scaler(kWidth, kHeight);
  std::vector<uint32_t> window(static_cast<size_t>(kWidth) * kHeight);
  scaler.Draw(picture.data(), {0, 0, kWidth, kHeight}, window.data(), kWidth);
  WritePng(path, kWidth, kHeight, window);
  std::printf("wrote %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lurutin_screenshots FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const ConsoleFont font = LoadConsoleFont();
  Render(ScreenAfter(""), font, folder / "menu.png");
  // A children's song: the editor with the tune, in its own lengths, and its menu.
  Render(ScreenAfter("<wait>1cccedddfeeddc"), font, folder / "editor.png");
  return 0;
}
