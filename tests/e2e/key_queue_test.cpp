// Keys typed on the real program are never lost: also while the window-size notice covers the
// screen, they wait for it to come back.

#include <string>

#include "terminal_session.h"

namespace {

TEST(KeyQueue, KeysTypedAtTheSizeNoticeWaitForTheScreen) {
  TerminalSession session;
  ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForText(10, "599 nuottia"));
  session.SendKeys("l");
  ASSERT_TRUE(session.WaitUntil(
      [&] { return session.Dump().find("Nuotin pituus (1-64):") != std::string::npos; },
      "the length prompt"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  session.Resize({80, 24});
  ASSERT_TRUE(session.WaitUntil([&] { return session.Dump().find("80 x 24") != std::string::npos; },
                                "the size notice"));
  session.SendKeys("6");
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));  // read while the notice shows
  session.Resize({80, 50});
  ASSERT_TRUE(session.WaitUntil(
      [&] { return session.Dump().find("Nuotin pituus (1-64): 16") != std::string::npos; },
      "the 6 typed at the notice"));
  session.SendKeys("\rc");
  EXPECT_TRUE(session.WaitForRow(1, "T125 C16"));
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
}

}  // namespace
