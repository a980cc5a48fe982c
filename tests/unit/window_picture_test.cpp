/*
 * Checks the way from a text screen to window pixels, one stage at a time. A framebuffer, a font,
 * a cursor and a blink phase are drawn into a 640 x 400 picture, which is compared with the glyph
 * bits and the palette. The blink clock is tested apart from the drawing, as times in and phases
 * out. The scaler is then fed a made-up pattern instead of text, so its placing, its black margins
 * and its partial redraws are judged without the font.
 */
#include <gtest/gtest.h>

#include <vector>

#include "textmode/blink.h"
#include "textmode/console_font.h"
#include "textmode/palette.h"
#include "textmode/text_picture.h"
#include "window/picture_scaler.h"

namespace {

// Loaded at the first call and kept, so the tests share one font and do not read the files again
// for each cell compared.
const ConsoleFont& Font() {
  static const ConsoleFont font = LoadConsoleFont();
  return font;
}

uint32_t PixelAt(const Picture& picture, int x, int y) {
  return picture[static_cast<size_t>(y) * kPictureWidth + x];
}

// Every one of the 256 characters, in a colour of its own, on rows 1-4; the rest blank.
Framebuffer AllCharacters() {
  // Rows and columns count from 1, with 64 characters to a row: byte 200 goes to row 4, column 9,
  // in colour 6 on 0. Foregrounds stay within 1 to 15, so no cell blinks.
  Framebuffer screen;
  for (int byte = 0; byte < 256; ++byte) {
    ScreenCell& cell = screen.At(1 + byte / 64, 1 + byte % 64);
    cell.character = static_cast<uint8_t>(byte);
    cell.foreground = static_cast<uint8_t>(1 + byte % 15);
    cell.background = static_cast<uint8_t>(byte % 8 == 1 ? 0 : byte % 8);
  }
  return screen;
}

// The cell as it must look: the glyph's bits in the foreground colour, the rest background.
testing::AssertionResult CellShows(const Picture& picture, const Framebuffer& screen, int row,
                                   int column, bool glyph_shown) {
  // Cells count from 1 but pixels from 0, so cell 3,10 starts at pixel x = 72, y = 16. A blinking
  // foreground needs no special case, as VgaColour gives 16 to 31 the same colours as 0 to 15.
  // With glyph_shown false the whole cell must be background.
  const ScreenCell& cell = screen.At(row, column);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool ink = glyph_shown && Font().Pixel(cell.character, x, y);
      const uint32_t expected = VgaColour(ink ? cell.foreground : cell.background);
      const uint32_t found = PixelAt(picture, (column - 1) * 8 + x, (row - 1) * 8 + y);
      if (found != expected) {
        return testing::AssertionFailure()
               << "cell " << row << "," << column << " (byte " << int{cell.character} << ") pixel "
               << x << "," << y << ": " << std::hex << found << " not " << expected;
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(WindowPalette, TheSixteenVgaColoursAndTheirBlinkingTwins) {
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(VgaColour(colour), expected[colour]) << colour;
    EXPECT_EQ(VgaColour(colour + 16), expected[colour]) << colour + 16;
  }
}

TEST(WindowPicture, EveryCharacterLandsInItsCellFromTheFontsBits) {
  const Framebuffer screen = AllCharacters();
  Picture picture;
  // The default cursor and phase must leave no mark: each cell, blank ones included, is compared
  // as a fully shown glyph without an underline.
  DrawPicture(screen, Font(), {}, {}, picture);
  ASSERT_EQ(picture.size(), 640u * 400u);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_TRUE(CellShows(picture, screen, row, column, true));
    }
  }
}

TEST(WindowPicture, BlinkingTextAndTheCursorFollowThePhase) {
  Framebuffer screen;
  screen.At(3, 10) = {'X', 2 + 16, 0};  // blinking green
  screen.At(3, 11) = {'Y', 2, 0};       // steady green
  screen.At(5, 80) = {'Z', 4, 0};
  const TextCursor cursor{5, 81, true};  // past the end of the row: shown in column 80
  for (const BlinkPhase phase : {BlinkPhase{true, true}, BlinkPhase{false, true},
                                 BlinkPhase{true, false}, BlinkPhase{false, false}}) {
    Picture picture;
    DrawPicture(screen, Font(), cursor, phase, picture);
    EXPECT_TRUE(CellShows(picture, screen, 3, 10, phase.text_shown));
    EXPECT_TRUE(CellShows(picture, screen, 3, 11, true));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The underline takes the cell's own foreground, here 4, and covers the glyph from
        // kCursorFirstRow down; the rows above still show the Z.
        const bool underline = phase.cursor_shown && y >= kCursorFirstRow;
        const bool ink = underline || Font().Pixel('Z', x, y);
        ASSERT_EQ(PixelAt(picture, 79 * 8 + x, 4 * 8 + y), VgaColour(ink ? 4 : 0))
            << "cursor cell pixel " << x << "," << y << " phase " << phase.text_shown
            << phase.cursor_shown;
      }
    }
  }
  EXPECT_TRUE(ScreenBlinks(screen, {}));
  // With the only blinking cell made steady, the visible cursor is the one thing left that can
  // make the screen blink.
  screen.At(3, 10).foreground = 2;
  EXPECT_FALSE(ScreenBlinks(screen, {}));
  EXPECT_TRUE(ScreenBlinks(screen, cursor));
}

TEST(WindowBlink, PhasesOfTheSeventyHertzClock) {
  struct Case {
    int64_t ms;
    bool text;
    bool cursor;
  };
  // 8 frames are 114.3 ms, 16 frames 228.6 ms.
  for (const Case& c : {Case{0, true, true}, Case{114, true, true}, Case{115, true, false},
                        Case{228, true, false}, Case{229, false, true}, Case{342, false, true},
                        Case{344, false, false}, Case{458, true, true}, Case{1000, true, true}}) {
    // The cursor flips every 8 frames and the text every 16, so the pattern repeats after 32
    // frames, about 457 ms: 458 ms looks like 0 again.
    const BlinkPhase phase = BlinkPhaseAt(c.ms);
    EXPECT_EQ(phase.text_shown, c.text) << c.ms << " ms";
    EXPECT_EQ(phase.cursor_shown, c.cursor) << c.ms << " ms";
  }
  for (int64_t ms : {0, 1, 114, 115, 200, 229, 5000}) {
    const int64_t next = NextBlinkChange(ms);
    EXPECT_GT(next, ms);
    EXPECT_NE(BlinkPhaseAt(next), BlinkPhaseAt(next - 1)) << ms;
    // Together with the check above, this proves that the change found is the earliest one.
    // Comparing the cursor alone is enough, since the text flips only at moments when the cursor
    // flips too.
    for (int64_t between = ms; between < next; ++between) {
      ASSERT_EQ(BlinkPhaseAt(between).cursor_shown, BlinkPhaseAt(ms).cursor_shown) << between;
    }
  }
}

TEST(WindowScaling, TheLargestCentred4To3Rectangle) {
  struct Case {
    int width, height;
    PixelRect picture;
  };
  for (const Case& c :
       {Case{640, 480, {0, 0, 640, 480}}, Case{1280, 960, {0, 0, 1280, 960}},
        Case{1920, 1080, {240, 0, 1440, 1080}}, Case{1280, 1024, {0, 32, 1280, 960}},
        Case{800, 800, {0, 100, 800, 600}}, Case{1, 1, {0, 0, 1, 1}}}) {
    // The tighter side decides: 1920 x 1080 is limited by its height, giving 1080 * 4 / 3 = 1440
    // columns and (1920 - 1440) / 2 = 240 black ones on the left. At 1 x 1 the height would round
    // down to 0, but must stay 1.
    EXPECT_EQ(PictureRect(c.width, c.height), c.picture) << c.width << "x" << c.height;
  }
  // In these cases the height is 64 less than the one given and the width follows from it, rounded
  // down: 1080 - 64 = 1016, and 1016 * 4 / 3 gives 1354.
  EXPECT_EQ(OpeningWindowSize(1280, 1024), (WindowSize{1280, 960}));
  EXPECT_EQ(OpeningWindowSize(1920, 1080), (WindowSize{1354, 1016}));
  EXPECT_EQ(OpeningWindowSize(640, 400), (WindowSize{448, 336}));
}

// A picture of distinct pixel values, so a pixel shown in the wrong place is seen.
Picture Pattern() {
  Picture picture(640 * 400);
  // The multiplier is odd, so the low 24 bits kept here differ for every index below 2^24, far
  // more than the 256000 pixels.
  for (size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  return picture;
}

TEST(WindowScaling, WholeNumberBlocksWithBlackAround) {
  const Picture picture = Pattern();
  // 1280 x 1024: the picture 2 x 2 in 1280 x 800, stretched to 1280 x 960 from row 32.
  const PictureScaler scaler(1280, 1024);
  EXPECT_EQ(scaler.WholeScaleX(), 2);
  EXPECT_EQ(scaler.WholeScaleY(), 2);
  // Filled with a colour that is not black, so the margins pass only if Draw itself blackens them.
  std::vector<uint32_t> window(1280 * 1024, 0xABCDEF);
  scaler.Draw(picture.data(), {0, 0, 1280, 1024}, window.data(), 1280);
  for (int y : {0, 31, 992, 1023}) {
    for (int x = 0; x < 1280; ++x) ASSERT_EQ(window[y * 1280 + x], 0u) << x << "," << y;
  }
  // The middle of every picture pixel's place shows it exactly; columns are whole blocks.
  for (int py = 0; py < 400; ++py) {
    // Rows are stretched 2.4 times, so some window rows may blend two picture rows; the one at the
    // middle lies wholly inside its own: picture row 1 covers 2.4 to 4.8 and is read at 32 + 3.
    const int y = 32 + static_cast<int>((py + 0.5) * 960 / 400);
    for (int px = 0; px < 640; ++px) {
      ASSERT_EQ(window[y * 1280 + 2 * px], picture[py * 640 + px]) << px << "," << py;
      ASSERT_EQ(window[y * 1280 + 2 * px + 1], picture[py * 640 + px]) << px << "," << py;
    }
  }
  // Whatever the size, every pixel shown is a picture pixel or a blend of two neighbours.
  const PictureScaler odd(1003, 701);
  std::vector<uint32_t> small(1003 * 701);
  odd.Draw(picture.data(), {0, 0, 1003, 701}, small.data(), 1003);
  const PixelRect inside = odd.Picture();
  EXPECT_EQ(inside, (PixelRect{34, 0, 934, 701}));
  EXPECT_EQ(small[350 * 1003 + 10], 0u);
  // Even at an uneven scale the corners must show the first and last picture pixels unblended.
  EXPECT_EQ(small[0 * 1003 + inside.x], picture[0]);
  EXPECT_EQ(small[700 * 1003 + inside.x + inside.width - 1], picture[640 * 400 - 1]);
}

TEST(WindowScaling, RedrawingTheChangedAreaEqualsRedrawingEverything) {
  Picture before = Pattern();
  Picture after = before;
  const PixelRect changed{100, 50, 8, 8};
  for (int y = changed.y; y < changed.y + changed.height; ++y) {
    // XOR with a nonzero value changes every pixel of the area, so any of them left undrawn would
    // show.
    for (int x = changed.x; x < changed.x + changed.width; ++x) after[y * 640 + x] ^= 0x123456;
  }
  // The first size has whole columns, the second stretches them by 933 / 640, so blending across
  // the area's edges is tried in both directions.
  for (const auto& [width, height] : {std::pair{1280, 1024}, std::pair{1000, 700}}) {
    const PictureScaler scaler(width, height);
    std::vector<uint32_t> partly(static_cast<size_t>(width) * height);
    scaler.Draw(before.data(), {0, 0, width, height}, partly.data(), width);
    // Drawn over the old picture: if WindowArea left out a window pixel that blends in a changed
    // one, the old blend would remain and differ from the full redraw.
    scaler.Draw(after.data(), scaler.WindowArea(changed), partly.data(), width);
    std::vector<uint32_t> whole(partly.size());
    scaler.Draw(after.data(), {0, 0, width, height}, whole.data(), width);
    EXPECT_EQ(partly, whole) << width << "x" << height;
    const PixelRect area = scaler.WindowArea(changed);
    // Without this limit, a WindowArea that returned the whole window would pass the comparison
    // too.
    EXPECT_LT(area.width * area.height, width * height / 100) << "only the cell's area is drawn";
  }
}

}  // namespace
