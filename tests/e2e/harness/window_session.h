#pragma once

// Runs the built lurutin with --window on an X server of its own (Xvfb), as a user at a desktop
// would: keys typed through xdotool, the window read from xwd screenshots as a text screen.
// Every wait has a timeout and reports the last screenshot when it runs out.
//
//   if (!WindowSession::ToolsInstalled()) GTEST_SKIP() << WindowSession::kMissingTools;
//   WindowSession session;
//   ASSERT_TRUE(session.WaitForRow(2, "                               *** LURUTIN ***"));
//   session.Keys({"4"});
//   EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_rows.h"
#include "terminal_session.h"
#include "window_screen.h"
#include "xwd_image.h"

struct WindowOptions {
  std::vector<std::string> arguments = {"--window"};
  std::string audio_driver = "dummy";
  std::vector<std::pair<std::string, std::string>> environment;
  std::string screen = "1280x1024x24";
  // An X server already running (":N"); empty for one of the session's own.
  std::string display;
  // A window manager on the session's own display, for what only one does (full screen).
  bool window_manager = false;
};

// An Xvfb server on a display number it picks itself, with keys for the Nordic letters the tests
// type, so that xdotool never changes the keymap while a test runs; ended with the object.
class XDisplay {
 public:
  explicit XDisplay(const std::string& screen = "1280x1024x24");
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  const std::string& Name() const { return name_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A small window manager (evilwm) on a display, ready once it tells the root window which
// requests it follows; ended with the object.
class WindowManager {
 public:
  static constexpr const char* kMissing = "evilwm is not installed";
  static bool Installed();
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

// Runs a command with DISPLAY set; its standard output, or throws when it fails.
std::string RunOnDisplay(const std::string& display, const std::vector<std::string>& command);

class WindowSession {
 public:
  static constexpr const char* kMissingTools = "Xvfb, xdotool or xwd is not installed";
  static bool ToolsInstalled();

  explicit WindowSession(WindowOptions options = {});
  ~WindowSession();  // kills the program if it still runs, removes the working directory
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Waits for the window to be mapped; the other calls do so first.
  testing::AssertionResult WaitForWindow(Timeout timeout = kDefaultTimeout);
  RgbImage Screenshot();
  WindowScreen Screen();

  testing::AssertionResult WaitUntil(const std::function<bool(const WindowScreen&)>& done,
                                     std::string_view what, Timeout timeout = kDefaultTimeout);
  testing::AssertionResult WaitForRow(int row, std::string_view cp437,
                                      Timeout timeout = kDefaultTimeout);
  // The screen shows exactly `rows` from `first_row` on, every other row blank.
  testing::AssertionResult WaitForScreen(const ScreenRows& rows, int first_row = 1,
                                         Timeout timeout = kDefaultTimeout);

  // Keys by their X names, each pressed and released in turn: "Return", "ctrl+c", "F1", "a".
  void Keys(const std::vector<std::string>& names);
  // Text typed as a user types it, UTF-8.
  void Type(std::string_view utf8);
  // What a window manager sends when the user closes the window.
  void Close();
  // The window's title, UTF-8.
  std::string Title();

  ExitStatus WaitForExit(Timeout timeout = kDefaultTimeout);
  bool Running();
  pid_t Pid() const { return pid_; }
  const std::string& DisplayName() const { return display_name_; }
  const std::string& WindowId() const { return window_id_; }
  const std::filesystem::path& WorkingDirectory() const { return directory_; }
  // What the program wrote to its standard output and error.
  std::string Output() const;

 private:
  std::optional<XDisplay> own_display_;
  std::optional<WindowManager> window_manager_;
  std::string display_name_;
  std::filesystem::path directory_;
  pid_t pid_ = -1;
  ExitStatus status_;
  std::string window_id_;
};
