// The command line read into what it asks for; the refusals' texts are checked end to end.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Action = CommandLine::Action;

CommandLine Parse(std::vector<std::string_view> arguments) {
  return ParseCommandLine(arguments);
}

TEST(CommandLineParse, EachFormGivesItsActionAndFiles) {
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    std::string song;
    std::string output;
    bool reverse;
  };
  const Case cases[] = {
      {{}, Action::kRun, "", "", false},
      {{"laulu.mus"}, Action::kRun, "laulu.mus", "", false},
      {{"--wav", "o.wav", "s.bas"}, Action::kWav, "s.bas", "o.wav", false},
      {{"s.bas", "--wav=o.wav", "--reverse"}, Action::kWav, "s.bas", "o.wav", true},
      {{"--midi", "o.mid", "--reverse", "s.txt"}, Action::kMidi, "s.txt", "o.mid", true},
      {{"--play", "s.mus"}, Action::kPlay, "s.mus", "", false},
      // The same option twice is no conflict; the last file counts.
      {{"--wav", "a.wav", "--wav", "b.wav", "s.mus"}, Action::kWav, "s.mus", "b.wav", false},
      // After "--" a name may begin with a dash; "-" alone is a name.
      {{"--", "--outo.mus"}, Action::kRun, "--outo.mus", "", false},
      {{"-"}, Action::kRun, "-", "", false},
      // An output name may begin with a dash when it follows its option.
      {{"--wav", "-x.wav", "s.mus"}, Action::kWav, "s.mus", "-x.wav", false},
      {{"--help", "a", "b"}, Action::kHelp, "", "", false},
      {{"--version", "--wav", "o.wav"}, Action::kVersion, "", "", false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view argument : c.arguments) shown += std::string(argument) + " ";
    SCOPED_TRACE(shown);
    const CommandLine command = Parse(c.arguments);
    EXPECT_EQ(command.action, c.action) << command.error;
    if (c.action == Action::kHelp || c.action == Action::kVersion) continue;
    EXPECT_EQ(command.song_path, c.song);
    EXPECT_EQ(command.output_path, c.output);
    EXPECT_EQ(command.reverse, c.reverse);
  }
}

TEST(CommandLineParse, RefusalsSayWhatWasWrong) {
  const std::vector<std::vector<std::string_view>> refused = {
      {"--wav"},          {"--wav="},
      {"--wav", "o.wav"}, {"--midi", "o.mid", "a", "b"},
      {"--reverse"},      {"--play", "--wav", "o.wav", "s"},
      {"--Help"},         {"--reverse=yes", "--play", "s"},
  };
  for (const auto& arguments : refused) {
    const CommandLine command = Parse(arguments);
    EXPECT_EQ(command.action, Action::kError) << arguments.front();
    EXPECT_FALSE(command.error.empty());
    EXPECT_EQ(command.error.find('\n'), std::string::npos) << "one line";
  }
}

TEST(CommandLineUsage, ListsEveryOptionOnce) {
  const std::string usage = UsageText();
  for (const char* option : {"--wav", "--midi", "--play", "--reverse", "--help", "--version"}) {
    const std::string row = std::string("\n  ") + option;
    const size_t first = usage.find(row);
    EXPECT_NE(first, std::string::npos) << option;
    EXPECT_EQ(usage.find(row, first + 1), std::string::npos) << option;
  }
  EXPECT_EQ(usage.back(), '\n');
  // Every line fits a terminal of 80 columns.
  for (size_t start = 0, end; start < usage.size(); start = end + 1) {
    end = usage.find('\n', start);
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
}

// The song kinds the help names are those a song argument may have, in the words the help uses.
TEST(CommandLineUsage, NamesTheSongKindsTheCommandLineTakes) {
  EXPECT_NE(UsageText().find("with SONG (a .mus, .txt or .bas file)\n"), std::string::npos);
}

}  // namespace
