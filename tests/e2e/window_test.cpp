// The program in its window on a real X server: what it draws, read back cell by cell from
// screenshots; keys typed as a user types them; the sound it plays; closing the window.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "../unit/songfile_test_files.h"
#include "captured_sound.h"
#include "page_texts.h"
#include "plain_run.h"
#include "terminal_session.h"
#include "textmode/console_font.h"
#include "window/program_icon.h"
#include "window_session.h"

// Last: Xlib defines None, Status and more as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

#define SKIP_WITHOUT_X_TOOLS() \
  if (!WindowSession::ToolsInstalled()) GTEST_SKIP() << WindowSession::kMissingTools

const std::string kTitleRow = std::string(31, ' ') + "*** LURUTIN ***";
const ScreenRows kMenuRows = {
    kTitleRow, "", "", "1. Aloita musiikin tekeminen", "2. Ohjeet", "3. Kiitokset", "4. Lopeta"};
const std::string kCountSuffix = " nuottia j\x84ljell\x84";

// The same keys in the terminal and in the window; the window shows what the terminal shows,
// character for character and colour for colour.
testing::AssertionResult ShowsWhatTheTerminalShows(WindowSession& window,
                                                   const TerminalSession& terminal) {
  auto same = [&](const WindowScreen& screen) {
    for (int row = 1; row <= 50; ++row) {
      if (screen.RowText(row) != terminal.TrimmedRow(row)) return false;
      for (int column = 1; column <= 80; ++column) {
        if (terminal.TextAt(row, column, 1) == " ") continue;
        if (screen.ForegroundAt(row, column) != terminal.ForegroundAt(row, column)) return false;
      }
    }
    return true;
  };
  return window.WaitUntil(same, "the terminal's screen:\n" + terminal.Dump());
}

// The Nordic letters as typed on a Finnish keyboard, the capitals with Shift, and what they give.
const std::vector<std::string> kNordicKeys = {
    "adiaeresis", "odiaeresis", "aring", "shift+Adiaeresis", "shift+Odiaeresis", "shift+Aring"};
constexpr const char* kNordicLetters = "\x84\x94\x86\x8E\x99\x8F";

// The song editor's file name prompt, with `typed` after it.
testing::AssertionResult WaitForFileName(WindowSession& window, const std::string& typed,
                                         std::string_view what) {
  const std::string prompt = "Anna tiedoston nimi:";
  return window.WaitUntil(
      [&](const WindowScreen& s) {
        for (int row = 1; row <= 50; ++row) {
          const std::string text = s.RowText(row);
          if (typed.empty() ? text.find(prompt) != std::string::npos
                            : text.ends_with(prompt + " " + typed))
            return true;
        }
        return false;
      },
      what);
}

// Ctrl+C's break, waiting for a key before the program ends.
testing::AssertionResult WaitForBreak(WindowSession& window) {
  return window.WaitUntil(
      [](const WindowScreen& s) {
        for (int row = 1; row < 50; ++row) {
          if (s.RowText(row).ends_with("*Break*") &&
              s.RowText(row + 1) == "Hit any key to return to system")
            return true;
        }
        return false;
      },
      "the break");
}

void StartEditor(WindowSession& window) {
  ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
  window.Keys({"1"});
  ASSERT_TRUE(window.WaitForRow(10, "599" + kCountSuffix));
}

void StartEditor(TerminalSession& terminal) {
  ASSERT_TRUE(terminal.WaitForText(2, "*** LURUTIN ***"));
  terminal.SendKeys("1");
  ASSERT_TRUE(terminal.WaitForRow(10, "599" + kCountSuffix));
}

TEST(Window, MenuInGreenOnBlack) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
  const WindowScreen screen = window.Screen();
  for (int row : {2, 5, 6, 7, 8}) {
    for (int column = 1; column <= 80; ++column) {
      const SeenCell& cell = screen.At(row, column);
      if (cell.character == ' ') continue;
      EXPECT_EQ(cell.foreground, 2) << row << "," << column;
      EXPECT_EQ(cell.background, 0) << row << "," << column;
    }
  }
  EXPECT_FALSE(screen.Cursor().has_value());
  window.Keys({"4"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// A window of another shape shows the picture at 4:3 in its middle, black on both sides.
TEST(Window, ResizedWindowKeepsThePictureAtFourToThree) {
  SKIP_WITHOUT_X_TOOLS();
  WindowOptions options;
  options.screen = "1600x1200x24";
  WindowSession window(options);
  ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
  RunOnDisplay(window.DisplayName(), {"xdotool", "windowmove", window.WindowId(), "0", "0"});
  RunOnDisplay(window.DisplayName(), {"xdotool", "windowsize", window.WindowId(), "1500", "960"});
  RgbImage image;
  ASSERT_TRUE(window.WaitUntil(
      [&](const WindowScreen&) {
        image = window.Screenshot();
        return image.width == 1500 && image.height == 960;
      },
      "the new size"));
  ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
  // 960 rows high: 1280 wide, from column 110; the menu's text starts at its left edge.
  const WindowScreen screen = window.Screen();
  EXPECT_EQ(screen.ForegroundAt(5, 1), 2);
  image = window.Screenshot();
  bool black_sides = true;
  for (int y = 0; y < 960; ++y) {
    for (int x : {0, 109, 1390, 1499}) black_sides = black_sides && image.At(x, y) == 0;
  }
  EXPECT_TRUE(black_sides);
  window.Keys({"4"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// F11 makes the window cover the screen, as a window manager grants it or, without one, by
// itself, and gives back the size and place it had: the screen shows the same picture as
// before, and the menu reads the same at each size.
TEST(Window, F11SwitchesFullScreenAndBack) {
  SKIP_WITHOUT_X_TOOLS();
  for (const bool window_manager : {false, true}) {
    SCOPED_TRACE(window_manager ? "with a window manager" : "without a window manager");
    if (window_manager && !WindowManager::Installed()) GTEST_SKIP() << WindowManager::kMissing;
    WindowOptions options;
    options.screen = "1280x1024x24";
    options.window_manager = window_manager;
    WindowSession window(options);
    ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
    const RgbImage opened = window.Screenshot();
    ASSERT_FALSE(opened.width == 1280 && opened.height == 1024) << "opened as large as the screen";
    auto whole_screen = [&] {
      return ParseXwd(RunOnDisplay(window.DisplayName(), {"xwd", "-silent", "-root"})).pixels;
    };
    const std::vector<uint32_t> before = whole_screen();
    auto has_size = [&](int width, int height) {
      return window.WaitUntil(
          [&](const WindowScreen&) {
            const RgbImage image = window.Screenshot();
            return image.width == width && image.height == height;
          },
          std::to_string(width) + " x " + std::to_string(height));
    };
    window.Keys({"F11"});
    ASSERT_TRUE(has_size(1280, 1024));
    const std::string place = RunOnDisplay(
        window.DisplayName(), {"xdotool", "getwindowgeometry", "--shell", window.WindowId()});
    EXPECT_NE(place.find("X=0\nY=0\n"), std::string::npos) << place;
    EXPECT_TRUE(window.WaitForScreen(kMenuRows, 2));
    window.Keys({"F11"});
    ASSERT_TRUE(has_size(opened.width, opened.height));
    EXPECT_TRUE(window.WaitForScreen(kMenuRows, 2));
    EXPECT_TRUE(window.WaitUntil([&](const WindowScreen&) { return whole_screen() == before; },
                                 "the picture the screen showed before"));
    window.Keys({"4"});
    EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
  }
}

TEST(Window, HelpPageAndBack) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
  window.Keys({"2"});
  ASSERT_TRUE(window.WaitUntil(
      [](const WindowScreen& screen) {
        for (int row = 1; row <= 50; ++row) {
          if (screen.RowText(row) == kHelpRows[0]) {
            for (size_t i = 1; i < kHelpRows.size(); ++i) {
              if (screen.RowText(row + static_cast<int>(i)) != kHelpRows[i]) return false;
            }
            return true;
          }
        }
        return false;
      },
      "the help page"));
  window.Keys({"space"});
  ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
  window.Keys({"Escape"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

TEST(Window, EditorAfterAFewNotesAsInTheTerminal) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  TerminalSession terminal;
  StartEditor(window);
  StartEditor(terminal);
  window.Keys({"c", "d", "E", "p", "minus", "g", "plus", "period", "BackSpace"});
  terminal.SendKeys("cdEp-g+.\x7f");
  ASSERT_TRUE(terminal.WaitForRow(1, "T125 C4   D4   E4   P4   <    G4"));
  ASSERT_TRUE(terminal.WaitForQuiet(Timeout(300)));
  EXPECT_TRUE(ShowsWhatTheTerminalShows(window, terminal));
  window.Keys({"4"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// The note length prompt, edited with Insert, End, Backspace, Home, Delete and the arrows; the
// cursor's underline blinks where the terminal puts its cursor.
TEST(Window, LineInputWithEditingKeys) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  TerminalSession terminal;
  StartEditor(window);
  StartEditor(terminal);
  window.Keys({"l"});
  terminal.SendKeys("l");
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.CursorVisible(); }, "the prompt"));
  window.Keys({"1", "2", "Left", "Left", "Insert", "3", "End", "BackSpace", "Home", "Right",
               "Delete", "4", "Right"});
  terminal.SendKeys("12");
  terminal.Press("Left Left Ins");
  terminal.SendKeys("3");
  terminal.Press("End Backspace Home Right Del");
  terminal.SendKeys("4");
  terminal.Press("Right");
  ASSERT_TRUE(terminal.WaitForQuiet(Timeout(300)));
  ASSERT_TRUE(ShowsWhatTheTerminalShows(window, terminal));
  const std::pair<int, int> cursor{terminal.CursorRow(), terminal.CursorColumn()};
  EXPECT_TRUE(window.WaitUntil([&](const WindowScreen& s) { return s.Cursor() == cursor; },
                               "the cursor's underline"));
  EXPECT_TRUE(window.WaitUntil([&](const WindowScreen& s) { return !s.Cursor().has_value(); },
                               "the cursor's underline to blink off"));
  window.Keys({"Return"});
  terminal.SendKeys("\r");
  ASSERT_TRUE(terminal.WaitForQuiet(Timeout(300)));
  EXPECT_TRUE(ShowsWhatTheTerminalShows(window, terminal));
  window.Keys({"4"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// Keys without a role in a line input beep; in the window the bell is a brief flash of the
// picture, after which it shows what the terminal shows, and the input goes on.
TEST(Window, BellInALineInputLeavesThePictureAndTheInput) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  TerminalSession terminal;
  StartEditor(window);
  StartEditor(terminal);
  window.Keys({"l", "Up", "8", "Down", "Up"});
  terminal.SendKeys("l");
  terminal.Press("Up");
  terminal.SendKeys("8");
  terminal.Press("Down Up");
  ASSERT_TRUE(terminal.WaitForQuiet(Timeout(300)));
  EXPECT_TRUE(ShowsWhatTheTerminalShows(window, terminal));
  window.Keys({"Return", "c"});
  EXPECT_TRUE(window.WaitForRow(1, "T125 C8"));
  window.Keys({"4"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// Typed a-umlaut and its kin reach a line input as their code page 437 characters, and Ctrl+C
// there is the break that ends the program.
TEST(Window, NordicLettersAndTheBreakInALineInput) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  StartEditor(window);
  window.Keys({"2"});
  ASSERT_TRUE(WaitForFileName(window, "", "the file name prompt"));
  // Alt and Ctrl with a letter are keys without a role here: their letters are not typed.
  // The Nordic letters as on a Finnish keyboard, the capitals with Shift.
  std::vector<std::string> keys = {"alt+a", "ctrl+b"};
  keys.insert(keys.end(), kNordicKeys.begin(), kNordicKeys.end());
  window.Keys(keys);
  ASSERT_TRUE(WaitForFileName(window, kNordicLetters, "the typed letters"));
  window.Keys({"ctrl+c"});
  ASSERT_TRUE(WaitForBreak(window));
  window.Keys({"x"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// Keys typed while the program is too busy to read them still reach it as the letters typed,
// however late it reads them: the X server's keymap keeps them meanwhile.
TEST(WindowSession, KeysReadLateStillGiveTheirLetters) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  StartEditor(window);
  window.Keys({"2"});
  ASSERT_TRUE(WaitForFileName(window, "", "the file name prompt"));
  ASSERT_EQ(kill(window.Pid(), SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(window.Pid(), &status, WUNTRACED), window.Pid());
  ASSERT_TRUE(WIFSTOPPED(status));
  window.Keys(kNordicKeys);
  ASSERT_EQ(kill(window.Pid(), SIGCONT), 0);
  ASSERT_TRUE(WaitForFileName(window, kNordicLetters, "the typed letters"));
  window.Keys({"ctrl+c"});
  ASSERT_TRUE(WaitForBreak(window));
  window.Keys({"x"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// The window sees a modifier pressed alone: it ends a wait for a key press and gives no key.
// At the random note's question that means "no", and the random note comes at once.
TEST(Window, ModifierAloneEndsTheWaitForAKeyPress) {
  SKIP_WITHOUT_X_TOOLS();
  for (const char* modifier : {"Shift_L", "Control_R", "Alt_L"}) {
    WindowSession window;
    StartEditor(window);
    window.Keys({"r"});
    ASSERT_TRUE(window.WaitUntil(
        [](const WindowScreen& s) {
          for (int row = 1; row <= 50; ++row) {
            if (s.RowText(row) == "Satunnaista my\x94s oktaavi(K/E)?") return true;
          }
          return false;
        },
        "the question"));
    window.Keys({modifier});
    EXPECT_TRUE(window.WaitUntil(
        [](const WindowScreen& s) {
          const std::string row = s.RowText(1);
          return row.size() == 7 && row.starts_with("T125 ") && row[5] >= 'A' && row[5] <= 'G';
        },
        std::string("a random note after ") + modifier));
    window.Keys({"4"});
    EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
  }
}

// C and D played forwards: the red highlight on each state that stands for a whole part.
TEST(Window, PlaybackHighlightMoves) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  StartEditor(window);
  window.Keys({"c", "d"});
  ASSERT_TRUE(window.WaitForRow(1, "T125 C4   D4"));
  window.Keys({"q"});
  for (int column : {6, 1, 6}) {
    const std::string where = "column " + std::to_string(column);
    ASSERT_TRUE(
        window.WaitUntil([&](const WindowScreen& s) { return s.ForegroundAt(1, column) == 4; },
                         "the highlight at " + where));
    ASSERT_TRUE(
        window.WaitUntil([&](const WindowScreen& s) { return s.ForegroundAt(1, column) != 4; },
                         "the highlight moving on from " + where));
  }
  window.Keys({"x"});
  ASSERT_TRUE(window.WaitUntil(
      [](const WindowScreen& s) {
        return s.RowText(1) == "T125 C4   D4" && s.ForegroundAt(1, 1) == 2 &&
               s.ForegroundAt(1, 6) == 2 && s.ForegroundAt(1, 11) == 2;
      },
      "the editor back in green"));
  window.Keys({"4"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// `lurutin --window SONG` draws the editor and its help page in green, as the menu's way in does.
TEST(Window, EditorOpenedFromTheCommandLineIsGreen) {
  SKIP_WITHOUT_X_TOOLS();
  ScratchDirectory scratch;
  const std::string song = scratch.Path() + "/laulu.mus";
  WriteBytes(song, "T140 C4   D8   \r\n");
  WindowOptions options;
  options.arguments = {"--window", song};
  WindowSession window(options);
  auto all_green = [](const WindowScreen& screen) {
    for (int row = 1; row <= 50; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const SeenCell& cell = screen.At(row, column);
        if (cell.character != ' ' && cell.character != 0 && cell.foreground != 2) return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(window.WaitForRow(10, "597" + kCountSuffix));
  ASSERT_TRUE(window.WaitForRow(1, "T140 C4   D8"));
  EXPECT_TRUE(window.WaitUntil(all_green, "the editor in green"));
  window.Keys({"1"});
  ASSERT_TRUE(window.WaitForScreen(kHelpRows));
  EXPECT_TRUE(window.WaitUntil(all_green, "the help page in green"));
  window.Keys({"x"});
  ASSERT_TRUE(window.WaitForRow(10, "597" + kCountSuffix));
  window.Keys({"4"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// The window manager gets the program's own icon: the VGA font's double note, as the icon files.
TEST(Window, ShowsTheProgramsIcon) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
  Display* display = XOpenDisplay(window.DisplayName().c_str());
  ASSERT_NE(display, nullptr);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, std::stoul(window.WindowId()),
                                     XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 16, False,
                                     XA_CARDINAL, &type, &format, &count, &after, &data);
  std::vector<unsigned long> icon;
  if (got == Success && data != nullptr) {
    // Format 32 comes as longs, each holding one 32-bit value.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    icon.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  ASSERT_GE(icon.size(), 2u) << "no _NET_WM_ICON";
  const int size = static_cast<int>(icon[0]);
  ASSERT_EQ(icon[1], icon[0]);
  ASSERT_EQ(icon.size(), 2u + static_cast<size_t>(size) * size);
  const std::vector<uint32_t> expected = ProgramIcon(LoadConsoleFont(), size);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(icon[2 + i] & 0xFFFFFF, expected[i]) << "pixel " << i;
  }
  window.Keys({"4"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// Closing the window ends the program as a hang-up of its terminal would.
TEST(Window, ClosingTheWindowEndsTheProgram) {
  SKIP_WITHOUT_X_TOOLS();
  for (const bool in_editor : {false, true}) {
    WindowSession window;
    if (in_editor) {
      StartEditor(window);
    } else {
      ASSERT_TRUE(window.WaitForScreen(kMenuRows, 2));
    }
    window.Close();
    EXPECT_EQ(window.WaitForExit(), ExitStatus::Signal(SIGHUP)) << "in the editor: " << in_editor;
  }
}

// The title says when no sound device opened, also to an idle menu that nothing else wakes;
// with a device it is the program's name alone. The opening has finished once a note sounded.
TEST(Window, TitleSaysWhenThereIsNoSound) {
  SKIP_WITHOUT_X_TOOLS();
  const std::string no_sound = "Lurutin (ei \u00e4\u00e4nt\u00e4)";
  for (const std::string driver : {"no-such-driver", "disk"}) {
    SCOPED_TRACE(driver);
    const std::string title = driver == "disk" ? "Lurutin" : no_sound;
    WindowOptions options;
    options.audio_driver = driver;
    options.environment = {{"SDL_DISKAUDIOFILE", "capture.raw"}};
    WindowSession window(options);
    auto shows_title = [&] {
      return window.WaitUntil([&](const WindowScreen&) { return window.Title() == title; },
                              "the title \"" + title + "\"");
    };
    if (title == no_sound) {
      EXPECT_TRUE(shows_title()) << "at the menu: " << window.Title();
    }
    StartEditor(window);
    window.Keys({"c"});
    ASSERT_TRUE(window.WaitForRow(1, "T125 C4"));
    EXPECT_TRUE(shows_title()) << "after a note: " << window.Title();
    window.Keys({"4"});
    EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
  }
}

// Asked for a window where there is no display, the program says so and ends at once.
TEST(Window, NoDisplayNoWindow) {
  SessionOptions options;
  options.arguments = {"--window"};
  TerminalSession terminal(options);
  EXPECT_EQ(terminal.WaitForExit(), ExitStatus::Code(1));
  bool said = false;
  for (int row = 1; row <= 50; ++row) {
    said = said ||
           terminal.TrimmedRow(row) == "lurutin: cannot open a window: no display to open it on";
  }
  EXPECT_TRUE(said) << terminal.Dump();
}

// Pressing c in a new song sounds C of octave 1 (131 Hz) for 252 ticks, as in the terminal.
TEST(Window, NoteKeySoundsItsNote) {
  SKIP_WITHOUT_X_TOOLS();
  constexpr int kRateHz = 48000;
  WindowOptions options;
  options.audio_driver = "disk";
  options.environment = {{"SDL_DISKAUDIOFILE", "capture.raw"}};
  std::vector<int16_t> samples;
  {
    WindowSession window(options);
    StartEditor(window);
    window.Keys({"c"});
    ASSERT_TRUE(window.WaitForRow(1, "T125 C4"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    window.Keys({"4"});
    ASSERT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
    samples = ReadCapturedSamples(window.WorkingDirectory() / "capture.raw");
  }
  const std::vector<CapturedTone> tones = FindTones(samples, kRateHz);
  ASSERT_EQ(tones.size(), 1u) << "one note, heard once";
  EXPECT_NEAR(tones[0].frequency_hz, 1193180.0 / (1193180 / 131), 1.0);
  const double fade_samples = kRateHz * 3 / 1000.0;
  EXPECT_NEAR(double(tones[0].length), double(TicksToSamples(252, kRateHz)), fade_samples);
}

// A song of one whole note at tempo 32: 7.2 s of sound. The second note's call waits for the
// first to end, so the program then sits in the player's wait for seconds.
void WholeNoteSounding(WindowSession& window) {
  StartEditor(window);
  window.Keys({"t"});
  window.Type("32");
  window.Keys({"Return"});
  window.Keys({"l"});
  window.Type("1");
  window.Keys({"Return", "c"});
  ASSERT_TRUE(window.WaitForRow(1, "T32  C1"));
  window.Keys({"c"});
}

const std::string kKeptLine = "lurutin: the song had not been saved; it is kept in pelastus.mus\n";

// However the display goes, the song stays: rescued as from a hang-up, with its line and status.
TEST(Window, LostDisplayKeepsTheSong) {
  SKIP_WITHOUT_X_TOOLS();
  struct Case {
    const char* what;
    std::function<void(WindowSession&, std::optional<XDisplay>&)> lose;
  };
  const Case cases[] = {
      {"the X server ends", [](WindowSession&, std::optional<XDisplay>& x) { x.reset(); }},
      {"xdotool windowkill",
       [](WindowSession& w, std::optional<XDisplay>&) {
         RunOnDisplay(w.DisplayName(), {"xdotool", "windowkill", w.WindowId()});
       }},
      {"another client destroys the window",
       [](WindowSession& w, std::optional<XDisplay>&) {
         RunOnDisplay(w.DisplayName(), {"xdotool", "windowclose", w.WindowId()});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<XDisplay> display(std::in_place);
    WindowOptions options;
    options.display = display->Name();
    WindowSession window(options);
    StartEditor(window);
    window.Keys({"c"});
    ASSERT_TRUE(window.WaitForRow(1, "T125 C4"));
    c.lose(window, display);
    EXPECT_EQ(window.WaitForExit(), ExitStatus::Signal(SIGHUP)) << window.Output();
    EXPECT_EQ(ReadBytes(window.WorkingDirectory() / "pelastus.mus"), "T125 C4   \r\n");
    EXPECT_EQ(window.Output(), kKeptLine);
  }
}

// The window is answered while a note sounds: a close request in the middle of a whole note ends
// the program long before the note would have, with the song kept. (bench/window_bench.cpp
// measures how soon.)
TEST(Window, CloseDuringALongNoteEndsAtOnceWithTheRescue) {
  SKIP_WITHOUT_X_TOOLS();
  WindowSession window;
  WholeNoteSounding(window);
  // Let the second note's call reach its wait, which lasts about 7 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  window.Close();
  EXPECT_EQ(window.WaitForExit(Timeout{3000}), ExitStatus::Signal(SIGHUP))
      << "still waiting for the note to end";
  EXPECT_EQ(ReadBytes(window.WorkingDirectory() / "pelastus.mus"), "T32  C1   \r\n");
  EXPECT_EQ(window.Output(), kKeptLine);
}

// A resize while a note sounds is drawn at once, not when the note has ended.
TEST(Window, ResizeDuringALongNoteIsDrawnAtOnce) {
  SKIP_WITHOUT_X_TOOLS();
  WindowOptions options;
  options.screen = "1600x1200x24";
  WindowSession window(options);
  WholeNoteSounding(window);
  RunOnDisplay(window.DisplayName(), {"xdotool", "windowsize", window.WindowId(), "1500", "960"});
  // The note has seconds left; a picture left at the old size reads as nothing at the new one.
  EXPECT_TRUE(window.WaitUntil(
      [&](const WindowScreen& screen) {
        return screen.RowText(1) == "T32  C1" && window.Screenshot().width == 1500;
      },
      "the song drawn at 1500 x 960", Timeout{3000}));
  window.Keys({"Escape"});
  EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0)) << window.Output();
}

// A song that cannot be opened, started as from a file manager: the window shows the reason
// until a key, which ends the program as a failure; standard error has the same line.
TEST(Window, SongThatCannotBeOpenedShowsTheReasonUntilAKey) {
  SKIP_WITHOUT_X_TOOLS();
  struct Case {
    const char* song;
    const char* reason;
  };
  const Case cases[] = {
      {"missing.mus", "missing.mus: File not found (error 53)"},
      {"laulu.wav", "laulu.wav: not a song file (the name must end in .mus, .txt or .bas)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.song);
    WindowOptions options;
    options.arguments = {"--window", c.song};
    WindowSession window(options);
    ASSERT_TRUE(window.WaitForScreen({c.reason, "", "Paina mit\x84 tahansa n\x84pp\x84int\x84"}));
    EXPECT_TRUE(window.Running()) << "ended before a key";
    window.Keys({"space"});
    EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(1)) << window.Output();
    EXPECT_EQ(window.Output(), "lurutin: " + std::string(c.reason) + "\n");
  }
}

// Without a display the program's own line is the only one: none from the libraries SDL tries.
TEST(Window, NoDisplayGivesOneLine) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> environment;
  };
  const Case cases[] = {
      {"no display named", {}},
      {"no X server on DISPLAY", {{"DISPLAY", ":999"}}},
      {"no compositor on WAYLAND_DISPLAY", {{"WAYLAND_DISPLAY", "wayland-999"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlainRunOptions options;
    options.environment = c.environment;
    const PlainRun run = RunPlain({"--window"}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lurutin: cannot open a window: no display to open it on\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
