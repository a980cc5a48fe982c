// The bytes of a frame, against terminal strings written out as readable marks:
// {row,column} a move, {>n} a move right, <fN>/<bN> a colour, <0> everything off.

#include "terminal/frame_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TerminalStrings Marks(ColourMode colours = ColourMode::Sixteen) {
  TerminalStrings strings;
  strings.move_to = [](int row, int column) {
    return "{" + std::to_string(row) + "," + std::to_string(column) + "}";
  };
  strings.move_right = [](int count) { return "{>" + std::to_string(count) + "}"; };
  for (int colour = 0; colour < 16; ++colour) {
    strings.foreground[colour] = "<f" + std::to_string(colour) + ">";
  }
  for (int colour = 0; colour < 8; ++colour) {
    strings.background[colour] = "<b" + std::to_string(colour) + ">";
  }
  strings.normal = "<0>";
  strings.bold = "<B>";
  strings.blink = "<K>";
  strings.reverse = "<R>";
  strings.hide_cursor = "<hide>";
  strings.show_cursor = "<show>";
  strings.clear = "<clear>";
  for (int byte = 0; byte < 256; ++byte) strings.glyphs[byte] = std::string(1, '?');
  for (int byte = 32; byte < 127; ++byte) strings.glyphs[byte] = std::string(1, char(byte));
  strings.glyphs[0x84] = "\xc3\xa4";  // a-umlaut, two bytes of UTF-8
  strings.colours = colours;
  return strings;
}

// Rows of text in grey on black from the top left.
Framebuffer Screen(const std::vector<std::string>& rows) {
  Framebuffer screen;
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t column = 0; column < rows[row].size(); ++column) {
      screen.At(int(row) + 1, int(column) + 1).character = static_cast<uint8_t>(rows[row][column]);
    }
  }
  return screen;
}

Framebuffer Coloured(Framebuffer screen, int row, int column, int foreground, int background = 0) {
  ScreenCell& cell = screen.At(row, column);
  cell.foreground = static_cast<uint8_t>(foreground);
  cell.background = static_cast<uint8_t>(background);
  return screen;
}

// A terminal that shows `screen`, writes grey on black, its hidden cursor somewhere unknown.
ShownFrame Showing(const Framebuffer& screen, Pen pen = {7, 0}) {
  ShownFrame shown;
  shown.screen = screen;
  shown.screen_known = true;
  shown.pen = pen;
  shown.pen_known = true;
  return shown;
}

struct Cursor {
  int row = 1;
  int column = 1;
  bool visible = false;
};

std::string Bytes(ShownFrame& shown, const Framebuffer& next, const TerminalStrings& strings,
                  Cursor cursor = {}, int rows = 50, int columns = 80, bool skip_corner = false) {
  const FrameRequest request{next,          rows,           columns,    cursor.row,
                             cursor.column, cursor.visible, skip_corner};
  return FrameBytes(shown, request, strings);
}

TEST(FrameBytes, OnlyWhatLooksDifferent) {
  const Framebuffer hello = Screen({"hello", "", "world"});
  struct Case {
    const char* name;
    Framebuffer next;
    const char* bytes;
  };
  const Case cases[] = {
      {"the same frame", hello, ""},
      {"one character", Screen({"hallo", "", "world"}), "{1,2}a"},
      {"close together: the cell between is written again", Screen({"hxlxo", "", "world"}),
       "{1,2}xlx"},
      {"far apart on a row: a move right", Screen({"jello      x", "", "world"}), "{1,1}j{>10}x"},
      {"rows apart: a move", Screen({"hello", "", "word!"}), "{3,4}d!"},
      {"a colour where it changes, and only there", Coloured(Coloured(hello, 1, 1, 4), 1, 2, 4),
       "{1,1}<f1>he"},
      {"a background", Coloured(hello, 3, 1, 7, 1), "{3,1}<b4>w"},
      {"code page 437 as UTF-8", Screen({"h\x84llo", "", "world"}), "{1,2}\xc3\xa4"},
      {"a blinking character", Coloured(hello, 1, 5, 7 + 16), "{1,5}<K>o"},
  };
  for (const Case& c : cases) {
    ShownFrame shown = Showing(hello);
    EXPECT_EQ(Bytes(shown, c.next, Marks()), c.bytes) << c.name;
    // Once shown, the same frame again writes nothing.
    EXPECT_EQ(Bytes(shown, c.next, Marks()), "") << c.name;
  }
}

TEST(FrameBytes, PenLeftOnFromTheFrameBeforeIsKept) {
  ShownFrame shown = Showing(Screen({"ab"}));
  EXPECT_EQ(Bytes(shown, Coloured(Screen({"ab"}), 1, 1, 4), Marks()), "{1,1}<f1>a");
  // The next frame goes on in that pen where it can, and undoes blink with everything else.
  EXPECT_EQ(Bytes(shown, Coloured(Coloured(Screen({"ab"}), 1, 1, 4), 1, 2, 4), Marks()), "b");
  EXPECT_EQ(Bytes(shown, Coloured(Screen({"ab"}), 1, 2, 4 + 16), Marks()), "{1,1}<f7>a<K><f1>b");
  EXPECT_EQ(Bytes(shown, Screen({"ab"}), Marks()), "{1,2}<0><f7><b0>b");
}

TEST(FrameBytes, FewerColoursFallBack) {
  const Framebuffer text = Screen({"ab"});
  // Eight colours: the bright ones bold, which only a reset takes away again.
  ShownFrame eight = Showing(text);
  EXPECT_EQ(Bytes(eight, Coloured(text, 1, 1, 12), Marks(ColourMode::Eight)), "{1,1}<B><f1>a");
  EXPECT_EQ(Bytes(eight, Coloured(text, 1, 1, 4), Marks(ColourMode::Eight)), "{1,1}<0><f1><b0>a");
  // None: bold for bright text, reverse video for any background.
  ShownFrame none = Showing(text, Pen{});
  EXPECT_EQ(Bytes(none, Coloured(text, 1, 2, 9, 3), Marks(ColourMode::None)), "{1,2}<B><R>b");
  EXPECT_EQ(Bytes(none, Coloured(text, 1, 2, 1, 3), Marks(ColourMode::None)), "{1,2}<0><R>b");
  // A terminal without blink is not asked for it, and writes the same as without.
  TerminalStrings no_blink = Marks();
  no_blink.blink.clear();
  ShownFrame shown = Showing(text);
  EXPECT_EQ(Bytes(shown, Coloured(text, 1, 1, 16 + 7), no_blink), "");
}

TEST(FrameBytes, FirstFrameAndAfterAResizeClearAndDrawEverything) {
  ShownFrame shown;  // nothing known
  const Framebuffer screen = Coloured(Screen({"abc", "de"}), 2, 2, 2);
  EXPECT_EQ(Bytes(shown, screen, Marks(), {}, 2, 3), "<0><clear><f7><b0>abc{2,1}d<f2>e<f7> ");
  shown.screen_known = false;  // what a resize does
  EXPECT_EQ(Bytes(shown, screen, Marks(), {}, 1, 2), "<0><clear><f7><b0>ab");
}

TEST(FrameBytes, WhatTheWindowCannotHoldIsLeftOut) {
  ShownFrame shown = Showing(Screen({"abc", "def"}));
  EXPECT_EQ(Bytes(shown, Screen({"abX", "deY"}), Marks(), {}, 1, 2), "");
  // Writing the last cell would scroll: it is left out, the rest drawn.
  EXPECT_EQ(Bytes(shown, Screen({"Xbc", "dZf"}), Marks(), {}, 2, 2, true), "{1,1}X");
}

TEST(FrameBytes, CharactersThatShowTheSameWriteNothing) {
  TerminalStrings ascii = Marks();
  ascii.glyphs[0x84] = "a";  // an ASCII stand-in
  ShownFrame shown = Showing(Screen({"a"}));
  EXPECT_EQ(Bytes(shown, Screen({"\x84"}), ascii), "");
}

TEST(FrameBytes, TheCursorMovesOnlyWhenVisible) {
  const Framebuffer text = Screen({"ab"});
  ShownFrame shown = Showing(text);
  // Hidden: wherever the console's cursor is, nothing.
  EXPECT_EQ(Bytes(shown, text, Marks(), {2, 5, false}), "");
  // Shown for a line input: moved there and shown once.
  EXPECT_EQ(Bytes(shown, text, Marks(), {2, 5, true}), "{2,5}<show>");
  EXPECT_EQ(Bytes(shown, text, Marks(), {2, 5, true}), "");
  // A character typed: drawn, and the cursor put back after it.
  EXPECT_EQ(Bytes(shown, Screen({"ab", "    x"}), Marks(), {2, 6, true}), "x");
  EXPECT_EQ(Bytes(shown, Screen({"Xb", "    x"}), Marks(), {2, 6, true}), "{1,1}X{2,6}");
  // Hidden again before anything else is drawn, and not moved.
  EXPECT_EQ(Bytes(shown, Screen({"XY", "    x"}), Marks(), {1, 1, false}), "<hide>{1,2}Y");
  // Not known after a resize: set either way.
  for (const bool visible : {false, true}) {
    shown.cursor_visible.reset();
    EXPECT_EQ(Bytes(shown, Screen({"XY", "    x"}), Marks(), {1, 1, visible}),
              visible ? "{1,1}<show>" : "<hide>");
  }
}

TEST(NoticeBytes, ClearsAndShowsTheLinesInGrey) {
  ShownFrame shown = Showing(Screen({"old"}), Pen{});
  shown.cursor_visible = true;
  EXPECT_EQ(NoticeBytes(shown, {"Too small", "80 x 50"}, 10, 5, Marks()),
            "<hide><0><clear><f7><b0>Too s{2,1}80 x ");
  EXPECT_EQ(NoticeBytes(shown, {"a", "b"}, 1, 5, Marks()), "<0><clear><f7><b0>a");
  // The frame after it is drawn whole.
  EXPECT_EQ(Bytes(shown, Screen({"old"}), Marks(), {}, 1, 3), "<0><clear><f7><b0>old");
}

}  // namespace
