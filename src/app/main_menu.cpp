/*
 * Takes a program from start-up to a ProgramEnd that holds the exit status and the last lines
 * shown. RunToEnd seeds the random numbers and sets the screen size before it calls the first
 * screen, which is MainMenu unless the caller passes another. A screen that returns gives status
 * 0; a thrown BasicError goes through HandleError and the program's trap, and a thrown ProgramEnd
 * is handed on as it is.
 */
#include "app/main_menu.h"

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "editor/editor.h"
#include "pages/pages.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "song/random.h"
#include "system/clock.h"
#include "text/basic_error.h"
#include "text/text.h"

namespace {

constexpr std::string_view kTitle = "*** LURUTIN ***";
constexpr const char* kMenuLines[] = {
    "1. Aloita musiikin tekeminen",
    "2. Ohjeet",
    "3. Kiitokset",
    "4. Lopeta",
};

void DrawMenu(Console& console) {
  console.ClearScreen();
  console.SetForeground(2);
  // The title has 15 characters, so 40 - 7.5 = 32.5, a tie that half-even rounding settles at
  // column 32.
  console.MoveCursor(2, RoundHalfEven(40.0f - static_cast<float>(kTitle.size()) / 2.0f));
  console.PrintLine(kTitle);
  console.MoveCursor(5, 1);
  for (const char* line : kMenuLines) console.PrintLine(line);
}

// Runs inside RunToEnd's catch clause, whose sibling clauses cannot catch what is thrown here, so
// it needs handlers of its own. A second BasicError goes straight to the fatal report.
ProgramEnd HandleError(ErrorTrap& trap, int16_t number) {
  try {
    const int status = trap.Running() ? trap.FatalReport(number) : trap.ShowAndEnd(number);
    return {status, trap.LastWords()};
  } catch (const BasicError& second) {
    const int status = trap.FatalReport(second.number);
    return {status, trap.LastWords()};
  } catch (const ProgramEnd& end) {
    std::vector<std::string> words = trap.LastWords();
    words.insert(words.end(), end.last_words.begin(), end.last_words.end());
    return {end.status, std::move(words)};
  }
}

}  // namespace

void MainMenu(Program& program) {
  Console& console = program.console;
  for (;;) {
    DrawMenu(console);
    console.WaitKeyPress();
    const Key key = console.PollKey();
    if (key == KeyNamed("1")) {
      Editor(program);
    } else if (key == KeyNamed("2")) {
      HelpScreen(console);
    } else if (key == KeyNamed("3")) {
      CreditsScreen(console);
    } else if (key == KeyNamed("4") || key == KeyNamed("Esc")) {
      // Other keys fall through to the next round, which draws the menu again.
      return;
    }
  }
}

ProgramEnd RunToEnd(Program& program, const std::function<void(Program&)>& first_screen) {
  try {
    program.random.SeedRandom(TimeOfDay());
    program.console.SetScreenSize(kScreenColumns, kScreenRows);
    first_screen(program);
    return {0};
  } catch (const BasicError& error) {
    return HandleError(program.trap, error.number);
  } catch (const ProgramEnd& end) {
    return end;
  }
}

ProgramEnd RunToEnd(Program& program) {
  return RunToEnd(program, MainMenu);
}

int RunProgram(Program& program) {
  return RunToEnd(program).status;
}
