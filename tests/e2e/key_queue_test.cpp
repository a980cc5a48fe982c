// Keys typed on the real program are never lost: also while the window-size notice covers the
// screen, they wait for it to come back.

#include <signal.h>

#include <fstream>
#include <string>

#include "terminal_session.h"

namespace {

// The most memory the process has held, in kB.
long PeakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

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

TEST(KeyQueue, APasteOfMegabytesKeepsMemoryBounded) {
  TerminalSession session;
  ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForText(10, "599 nuottia"));
  const long before_kb = PeakMemoryKb(session.Pid());
  ASSERT_GT(before_kb, 0);
  // A key the editor has no command for, two million times: what does not fit the queue is
  // refused. Kept without a bound, the keys took some 70 MB.
  session.SendKeys(std::string(2 * 1024 * 1024, 'x'));
  ASSERT_TRUE(session.WaitForQuiet(Timeout{300}));
  EXPECT_LT(PeakMemoryKb(session.Pid()) - before_kb, 16 * 1024);
  // A key typed now could still find the queue full, so the end is a signal.
  session.SendSignal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGTERM));
}

}  // namespace
