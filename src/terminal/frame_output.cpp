#include "terminal/frame_output.h"

#include <algorithm>
#include <cstdint>

#include "terminal/ansi_colours.h"

namespace {

// How a cell looks on this terminal: its character and the pen it takes.
struct Look {
  uint8_t character = ' ';
  Pen pen;
};

Look LookOf(const ScreenCell& cell, const TerminalStrings& strings) {
  Look look;
  look.character = cell.character;
  const int foreground = cell.foreground & 15;
  const int background = cell.background & 7;
  Pen& pen = look.pen;
  switch (strings.colours) {
    case ColourMode::Sixteen:
      pen.foreground = AnsiColour(foreground);
      pen.background = AnsiColour(background);
      break;
    case ColourMode::Eight:
      pen.foreground = AnsiColour(foreground & 7);
      pen.background = AnsiColour(background);
      pen.bold = foreground >= 8;
      break;
    case ColourMode::None:
      pen.bold = foreground >= 8;
      pen.reverse = background != 0;
      break;
  }
  pen.blink = cell.foreground >= 16;
  // What the terminal cannot do (or cannot undo) it is not asked for.
  const bool can_reset = !strings.normal.empty();
  pen.bold = pen.bold && can_reset && !strings.bold.empty();
  pen.blink = pen.blink && can_reset && !strings.blink.empty();
  pen.reverse = pen.reverse && can_reset && !strings.reverse.empty();
  return look;
}

// Two bytes may share one stand-in on a terminal without their characters.
bool LooksAlike(const Look& a, const Look& b, const TerminalStrings& strings) {
  const bool same_glyph =
      a.character == b.character || strings.glyphs[a.character] == strings.glyphs[b.character];
  return same_glyph && a.pen == b.pen;
}

// Appends to one output buffer, keeping `shown` up to date with every byte.
class FrameWriter {
 public:
  FrameWriter(ShownFrame& shown, const TerminalStrings& strings)
      : shown_(shown), strings_(strings) {}

  void HideCursor() {
    if (shown_.cursor_visible == false) return;
    out_ += strings_.hide_cursor;
    shown_.cursor_visible = false;
  }

  void ShowCursor() {
    if (shown_.cursor_visible == true) return;
    out_ += strings_.show_cursor;
    shown_.cursor_visible = true;
  }

  void Clear() {
    out_ += strings_.normal;
    out_ += strings_.clear;
    shown_.pen = Pen{};
    shown_.pen_known = true;
    // Clearing puts the cursor top left; without it every cell is simply drawn over.
    const bool cleared = !strings_.clear.empty();
    shown_.cursor_row = cleared ? 1 : 0;
    shown_.cursor_column = cleared ? 1 : 0;
  }

  // The shortest way there: the terminal's move, a move to the right, or writing again the cells
  // in between (of `screen`, which look as shown) when they take the pen that is set.
  void MoveTo(int row, int column, const Framebuffer& screen) {
    if (shown_.cursor_row == row && shown_.cursor_column == column) return;
    std::string best = strings_.move_to(row, column);
    const int from = shown_.cursor_column;
    if (shown_.cursor_row == row && from > 0 && from < column) {
      if (strings_.move_right) {
        std::string right = strings_.move_right(column - from);
        if (!right.empty() && right.size() < best.size()) best = std::move(right);
      }
      std::string again;
      bool fits = shown_.pen_known;
      for (int c = from; fits && c < column; ++c) {
        const ScreenCell& cell = screen.At(row, c);
        fits = shown_.pen == LookOf(cell, strings_).pen;
        again += strings_.glyphs[cell.character];
        fits = fits && again.size() < best.size();
      }
      if (fits) best = std::move(again);
    }
    out_ += best;
    shown_.cursor_row = row;
    shown_.cursor_column = column;
  }

  // Writes the cell where the cursor stands; `last_column` is the window's last one drawn.
  void Put(const ScreenCell& cell, int last_column) {
    SetPen(LookOf(cell, strings_).pen);
    out_ += strings_.glyphs[cell.character];
    if (shown_.cursor_column >= last_column) {
      // At the window's edge the terminal may wait to wrap: its place is not certain.
      shown_.cursor_row = 0;
      shown_.cursor_column = 0;
    } else {
      ++shown_.cursor_column;
    }
  }

  std::string Take() { return std::move(out_); }

 private:
  void SetPen(const Pen& target) {
    Pen& pen = shown_.pen;
    if (shown_.pen_known && pen == target) return;
    const bool attribute_off = (pen.bold && !target.bold) || (pen.blink && !target.blink) ||
                               (pen.reverse && !target.reverse);
    if (!shown_.pen_known || attribute_off) {
      // Attributes only go off all together, colours with them.
      out_ += strings_.normal;
      pen = Pen{};
      shown_.pen_known = true;
    }
    if (target.bold && !pen.bold) out_ += strings_.bold;
    if (target.blink && !pen.blink) out_ += strings_.blink;
    if (target.reverse && !pen.reverse) out_ += strings_.reverse;
    if (target.foreground >= 0 && target.foreground != pen.foreground) {
      out_ += strings_.foreground[target.foreground];
    }
    if (target.background >= 0 && target.background != pen.background) {
      out_ += strings_.background[target.background];
    }
    pen = target;
  }

  ShownFrame& shown_;
  const TerminalStrings& strings_;
  std::string out_;
};

}  // namespace

std::string FrameBytes(ShownFrame& shown, const FrameRequest& next,
                       const TerminalStrings& strings) {
  FrameWriter writer(shown, strings);
  if (!next.cursor_visible) writer.HideCursor();
  const bool everything = !shown.screen_known;
  if (everything) writer.Clear();
  for (int row = 1; row <= next.rows; ++row) {
    for (int column = 1; column <= next.columns; ++column) {
      if (next.skip_bottom_right && row == next.rows && column == next.columns) continue;
      const ScreenCell& cell = next.screen.At(row, column);
      if (!everything) {
        const ScreenCell& old = shown.screen.At(row, column);
        if (old == cell || LooksAlike(LookOf(old, strings), LookOf(cell, strings), strings)) {
          continue;
        }
      }
      writer.MoveTo(row, column, next.screen);
      writer.Put(cell, next.columns);
    }
  }
  if (next.cursor_visible) {
    writer.MoveTo(next.cursor_row, next.cursor_column, next.screen);
    writer.ShowCursor();
  }
  shown.screen = next.screen;
  shown.screen_known = true;
  return writer.Take();
}

std::string NoticeBytes(ShownFrame& shown, const std::vector<std::string>& lines, int rows,
                        int columns, const TerminalStrings& strings) {
  Framebuffer notice;
  const int line_count = std::min({static_cast<int>(lines.size()), rows, kScreenRows});
  const int width = std::min(columns, kScreenColumns);
  FrameWriter writer(shown, strings);
  writer.HideCursor();
  writer.Clear();
  // Each line in grey on black; the rest keeps the cleared window's own colours.
  for (int row = 1; row <= line_count; ++row) {
    const std::string& line = lines[row - 1];
    const int length = std::min(static_cast<int>(line.size()), width);
    for (int column = 1; column <= length; ++column) {
      ScreenCell& cell = notice.At(row, column);
      cell.character = static_cast<uint8_t>(line[column - 1]);
      writer.MoveTo(row, column, notice);
      writer.Put(cell, width);
    }
  }
  shown.screen_known = false;
  return writer.Take();
}
