// The window title says whether the program has sound, and the user's own title comes back at
// the end, also when a signal ends the program.

#include <signal.h>

#include <filesystem>
#include <string>

#include "terminal_session.h"

namespace {

const std::string kNoSound = "Lurutin (ei \u00e4\u00e4nt\u00e4)";

testing::AssertionResult ShowsTitle(TerminalSession& session, const std::string& title) {
  return session.WaitUntil([&] { return session.Screen().Title() == title; },
                           "the title \"" + title + "\"");
}

TEST(WindowTitle, SaysSoWhenThereIsNoSoundAndGivesTheOldTitleBack) {
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "the menu's 4");
    TerminalSession session;  // SDL's dummy driver: no sound
    ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
    ASSERT_TRUE(ShowsTitle(session, kNoSound));
    EXPECT_GE(session.Screen().TitlesPushed(), 1u);  // the terminfo entry may push one too
    if (by_signal) {
      session.SendSignal(SIGTERM);
      EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGTERM));
    } else {
      session.SendKeys("4");
      EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    }
    EXPECT_EQ(session.Screen().TitlesPushed(), 0u);
    EXPECT_EQ(session.Screen().Title(), "");
  }
}

TEST(WindowTitle, WithSoundTheTitleIsTheProgramsName) {
  SessionOptions options;
  options.audio_driver = "disk";
  const std::string sound_file =
      (std::filesystem::temp_directory_path() / ("lurutin-title-" + std::to_string(getpid())))
          .string();
  options.environment = {{"SDL_DISKAUDIOFILE", sound_file}};
  {
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
    ASSERT_TRUE(ShowsTitle(session, "Lurutin"));
    // The sound device is open once a note can be played; the title stays.
    session.SendKeys("1");
    ASSERT_TRUE(session.WaitForText(10, "599 nuottia"));
    EXPECT_EQ(session.Screen().Title(), "Lurutin");
    session.SendKeys("4");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  }
  std::filesystem::remove(sound_file);
}

TEST(WindowTitle, NotSentToATerminalWithoutOne) {
  SessionOptions options;
  options.term = "vt100";
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_EQ(session.Screen().Title(), "");
  EXPECT_EQ(session.Screen().TitlesPushed(), 0u);
}

}  // namespace
