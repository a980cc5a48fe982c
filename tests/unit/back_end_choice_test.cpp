#include "app/back_end_choice.h"

#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <vector>

namespace {

TEST(BackEndChoice, OptionsFirstThenTerminalThenDisplay) {
  using Args = std::vector<std::string_view>;
  struct Case {
    Args arguments;
    bool on_terminal;
    bool display;
    BackEnd chosen;
  };
  const Case cases[] = {
      {{}, true, true, BackEnd::Terminal},    // started from a terminal on a desktop
      {{}, true, false, BackEnd::Terminal},   // a console or an ssh session
      {{}, false, true, BackEnd::Window},     // a desktop entry
      {{}, false, false, BackEnd::Terminal},  // nowhere to show a window: the terminal says why
      {{"--window"}, true, true, BackEnd::Window},
      {{"--window", "song.mus"}, true, false, BackEnd::Window},
      {{"song.mus", "--window"}, true, true, BackEnd::Window},
      {{"--terminal"}, false, true, BackEnd::Terminal},
      // The same option twice is no conflict (both of them together are refused).
      {{"--terminal", "--terminal"}, false, true, BackEnd::Terminal},
      {{"--window", "song.mus", "--window"}, true, true, BackEnd::Window},
      {{"song.mus"}, false, true, BackEnd::Window},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view argument : c.arguments) shown += std::string(argument) + " ";
    const CommandLine command = ParseCommandLine(std::span(c.arguments));
    ASSERT_EQ(command.action, CommandLine::Action::kRun) << shown;
    EXPECT_EQ(ChooseBackEnd(command.screen, c.on_terminal, c.display), c.chosen)
        << "arguments \"" << shown << "\" terminal " << c.on_terminal << " display " << c.display;
  }
}

}  // namespace
