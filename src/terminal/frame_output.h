#pragma once

// The bytes that take a terminal from the frame it shows to the next one: only the cells that
// look different, reached by the shortest move, in colours changed only where they differ, and
// the cursor moved or shown only when it is visible and stands somewhere else. A frame that
// looks like the one shown gives no bytes at all.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"

enum class ColourMode {
  Sixteen,  // every PC colour as itself
  Eight,    // the bright ones as bold
  None,     // bold for bright text, reverse video for a coloured background
};

// What the terminal understands, taken from its description once. Empty strings are
// capabilities it lacks.
struct TerminalStrings {
  std::function<std::string(int row, int column)> move_to;  // rows and columns count from 1
  std::function<std::string(int count)> move_right;         // "" when the terminal has no way
  std::array<std::string, 16> foreground;                   // by ANSI colour number
  std::array<std::string, 8> background;
  std::string normal;  // every attribute and colour off
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string hide_cursor;
  std::string show_cursor;
  std::string clear;                    // blanks the window, cursor to the top left
  std::array<std::string, 256> glyphs;  // each code page 437 byte as the terminal shows it
  ColourMode colours = ColourMode::None;
};

// The colours and attributes the terminal writes with; -1 is its own default colour.
struct Pen {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

// What the terminal shows as far as the bytes sent to it tell.
struct ShownFrame {
  Framebuffer screen;
  bool screen_known = false;  // false at the start and after a resize: clear, draw every cell
  Pen pen;
  bool pen_known = false;
  int cursor_row = 0;  // 0 when its place is unknown
  int cursor_column = 0;
  std::optional<bool> cursor_visible = false;  // nothing after a resize: set it either way
};

struct FrameRequest {
  const Framebuffer& screen;
  int rows;  // how much of it the window holds
  int columns;
  int cursor_row;  // within rows and columns
  int cursor_column;
  bool cursor_visible;
  bool skip_bottom_right;  // writing the window's last cell would scroll it
};

// The bytes that show `next`; `shown` becomes what the terminal shows after them.
std::string FrameBytes(ShownFrame& shown, const FrameRequest& next, const TerminalStrings& strings);

// The bytes that blank the window and show these lines from its top left, cut to rows and columns,
// cursor hidden. Afterwards nothing of the frame shown before is known.
std::string NoticeBytes(ShownFrame& shown, const std::vector<std::string>& lines, int rows,
                        int columns, const TerminalStrings& strings);
