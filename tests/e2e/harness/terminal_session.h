#pragma once

// Runs a program (by default the built lurutin) on a pseudo-terminal, as a user at an xterm
// would: what it writes goes into a terminal emulator the test reads cell by cell; keys, window
// size changes and signals go the other way. Every wait has a timeout and reports the screen
// when it runs out, so a test that goes wrong fails instead of hanging.
//
//   TerminalSession session;
//   ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
//   session.SendKeys("4");
//   EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
//   EXPECT_TRUE(session.TerminalRestored());

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_rows.h"
#include "virtual_screen.h"

using Timeout = std::chrono::milliseconds;
inline constexpr Timeout kDefaultTimeout{10000};

struct SessionOptions {
  ScreenSize size{80, 50};
  std::string program = LURUTIN_BINARY;
  std::vector<std::string> arguments;
  std::string term = "xterm-256color";
  // SDL's audio driver; "disk" captures the sound, by default into DiskAudioFile of the
  // session's directory.
  std::string audio_driver = "dummy";
  // Set after the defaults (PATH, HOME, TERM, LANG, LC_ALL, SDL_AUDIODRIVER, SDL_DISKAUDIOFILE), so
  // they can replace them; nothing else of the test's own environment reaches the program.
  std::vector<std::pair<std::string, std::string>> environment;
  // Grow or shrink the window when the program asks with CSI 8;rows;columns t, as some
  // terminals do; by default the request is noted and refused, as most do.
  bool grant_size_requests = false;
};

// The program's own write() calls (of every thread) and the bytes they took, as the kernel
// counts them.
struct WriteCounts {
  uint64_t calls = 0;
  uint64_t bytes = 0;
};

// AddressSanitizer's runtime probes memory with write() calls of its own, which the counts take
// in too: exact counts only hold without it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kExactWriteCounts = false;
#elif defined(__has_feature)
inline constexpr bool kExactWriteCounts = !__has_feature(address_sanitizer);
#else
inline constexpr bool kExactWriteCounts = true;
#endif

struct ExitStatus {
  enum class Kind { Running, Exited, Signalled };
  Kind kind = Kind::Running;
  int value = 0;  // the exit code or the signal number

  static ExitStatus Code(int code) { return {Kind::Exited, code}; }
  static ExitStatus Signal(int signal) { return {Kind::Signalled, signal}; }
  bool operator==(const ExitStatus&) const = default;
  friend void PrintTo(const ExitStatus& status, std::ostream* out);
};

class TerminalSession {
 public:
  explicit TerminalSession(SessionOptions options = {});
  ~TerminalSession();  // kills the program if it still runs, removes the working directory
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reading the screen. Rows and columns count from 1; texts are code page 437 bytes, as the
  // program's own strings are.
  const VirtualScreen& Screen() const { return *screen_; }
  std::string RowText(int row) const { return screen_->RowText(row); }
  std::string RowUtf8(int row) const { return screen_->RowUtf8(row); }
  // The row with its trailing blanks dropped.
  std::string TrimmedRow(int row) const;
  // Some row holds `text`.
  bool ScreenHolds(std::string_view text) const;
  std::string TextAt(int row, int column, size_t length) const;
  int ForegroundAt(int row, int column) const { return screen_->ForegroundAt(row, column); }
  int BackgroundAt(int row, int column) const { return screen_->BackgroundAt(row, column); }
  int CursorRow() const { return screen_->CursorRow(); }
  int CursorColumn() const { return screen_->CursorColumn(); }
  bool CursorVisible() const { return screen_->CursorVisible(); }
  bool AlternateScreen() const { return screen_->AlternateScreen(); }
  std::string Dump() const { return screen_->Dump(); }
  // Everything the program has written to the terminal so far.
  size_t BytesReceived() const { return bytes_received_; }
  // What the running program has written so far, its terminal and any file alike.
  WriteCounts ProgramWrites() const;

  // Waiting. Each reads the program's output until the condition holds or the time is up; the
  // failure message holds the screen.
  testing::AssertionResult WaitUntil(const std::function<bool()>& done,
                                     std::string_view what = "the condition",
                                     Timeout timeout = kDefaultTimeout);
  // The row holds `text` somewhere.
  testing::AssertionResult WaitForText(int row, std::string_view text,
                                       Timeout timeout = kDefaultTimeout);
  // Some row holds `text`, wherever it stands.
  testing::AssertionResult WaitForTextAnywhere(std::string_view text,
                                               Timeout timeout = kDefaultTimeout);
  // The row, trailing blanks dropped, is `text`.
  testing::AssertionResult WaitForRow(int row, std::string_view text,
                                      Timeout timeout = kDefaultTimeout);
  // The screen is exactly `rows` from `first_row` on, every other row blank (see screen_rows.h);
  // the failure shows the rows that differ.
  testing::AssertionResult WaitForScreen(const ScreenRows& rows, int first_row = 1,
                                         Timeout timeout = kDefaultTimeout);
  // Nothing written for `quiet`.
  testing::AssertionResult WaitForQuiet(Timeout quiet, Timeout timeout = kDefaultTimeout);
  // Reads everything until the program ends; Kind::Running when it did not end in time.
  ExitStatus WaitForExit(Timeout timeout = kDefaultTimeout);

  // A terminal that has stopped reading, as a frozen emulator or a stalled connection is: the
  // calls below read nothing of what the program writes, and neither do SendKeys, Resize and
  // SendSignal, so once the kernel's buffer is full the program's writes wait.
  //
  // The program's own thread sleeps in write() and has written nothing more for a while.
  bool BlockedInWrite();
  // Waits for the end without reading, so a program that needs its output read never ends.
  ExitStatus WaitForExitUnread(Timeout timeout = kDefaultTimeout);
  bool Running();

  // Input. Bytes go to the program as typed; after an Esc, wait for its effect before the next
  // key, or the program may take the two as one Alt combination.
  void SendKeys(std::string_view bytes);
  // Code page 437 text, typed as the UTF-8 characters it shows.
  void Type(std::string_view cp437);
  // Keys by name, separated by blanks ("Up Ctrl+Left Alt+1"; see console/key.h), as xterm
  // sends them in the modes the program has set.
  void Press(std::string_view key_names);

  // The window changes size: the emulator, then the kernel (which sends SIGWINCH).
  void Resize(ScreenSize size);
  void SendSignal(int signal_number);
  pid_t Pid() const { return pid_; }

  // After the end: the terminal modes are those from before the start, the main screen is back,
  // the cursor visible and no colour or attribute left on.
  testing::AssertionResult TerminalRestored();

  // A fresh directory the program runs in; files it saves land here.
  const std::filesystem::path& WorkingDirectory() const { return directory_; }

 private:
  // Reads what is there within `wait`; false once the program's side of the terminal closed.
  bool Pump(Timeout wait);
  void Reply(std::string_view bytes);
  void CollectExit(bool block);
  testing::AssertionResult Failure(std::string_view what, Timeout timeout) const;

  SessionOptions options_;
  std::filesystem::path directory_;
  std::unique_ptr<VirtualScreen> screen_;
  int master_fd_ = -1;
  pid_t pid_ = -1;
  termios initial_modes_{};
  size_t bytes_received_ = 0;
  size_t size_requests_seen_ = 0;
  bool output_closed_ = false;
  ExitStatus status_;
};
