#pragma once

// A terminal emulator (libvterm) fed with what the program writes, read the way the tests think
// of the screen: rows and columns from 1, characters as code page 437 bytes, colours as the 16
// text colours of the PC.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

struct ScreenSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const ScreenSize&) const = default;
};

class VirtualScreen {
 public:
  // `reply` gets the bytes the terminal sends back: key presses and answers to queries.
  VirtualScreen(ScreenSize size, std::function<void(std::string_view)> reply);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  void Write(std::string_view bytes);
  void Resize(ScreenSize size);
  ScreenSize Size() const { return size_; }

  // The row as code page 437 bytes, one per column; a character outside code page 437 reads
  // as '?', an empty cell as a blank.
  std::string RowText(int row) const;
  // The row as UTF-8, trailing blanks dropped: for messages that are not the program's texts.
  std::string RowUtf8(int row) const;
  // 0-15, plus 16 when blinking. Bold with one of the first eight colours counts as its bright
  // colour, as terminals with only eight colours show it.
  int ForegroundAt(int row, int column) const;
  int BackgroundAt(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool AlternateScreen() const { return alternate_screen_; }
  // The pen for the next character has no colour or attribute set.
  bool PenIsDefault() const;
  int Bells() const { return bells_; }
  // Window sizes asked for with xterm's CSI 8;rows;columns t, oldest first.
  const std::vector<ScreenSize>& SizeRequests() const { return size_requests_; }
  // The window title (UTF-8) and how many titles xterm's CSI 22;0 t has pushed and CSI 23;0 t
  // not yet popped back.
  const std::string& Title() const { return title_; }
  std::size_t TitlesPushed() const { return pushed_titles_.size(); }

  // Presses keys, named as console/key.h names them and separated by blanks ("Ctrl+Left F1
  // Alt+1"); the emulator encodes each as xterm would in its current modes. A name that is no
  // key of the keyboard throws std::invalid_argument.
  void Press(std::string_view key_names);

  // The screen as text for failure messages: the size, the cursor, and the rows that are not
  // blank, numbered.
  std::string Dump() const;

 private:
  struct Callbacks;  // libvterm's, in the source file
  friend struct Callbacks;

  ScreenSize size_;
  std::function<void(std::string_view)> reply_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int bells_ = 0;
  std::vector<ScreenSize> size_requests_;
  std::string title_;
  std::vector<std::string> pushed_titles_;
};

// Code page 437 bytes as UTF-8, for messages.
std::string Cp437ToUtf8(std::string_view cp437);
