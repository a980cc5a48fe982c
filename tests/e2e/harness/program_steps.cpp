/*
 * Takes a session from the main menu into the editor, sending the key only once the menu shows and
 * returning the first check that fails.
 */
#include "program_steps.h"

testing::AssertionResult StartEditor(TerminalSession& session) {
  if (auto menu = session.WaitForText(2, "*** LURUTIN ***"); !menu) return menu;
  session.SendKeys("1");
  if (auto count = session.WaitForRow(10, "599" + kCountSuffix); !count) return count;
  if (session.TrimmedRow(1) != "T125") {
    return testing::AssertionFailure() << "the editor's first row: " << session.TrimmedRow(1);
  }
  return testing::AssertionSuccess();
}
