// What a pass of playback sends the player, listed without a player or a screen.

#include "playback/pass_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const std::vector<PassString>& pass) {
  std::vector<std::string> texts;
  for (const PassString& string : pass) texts.push_back(string.text);
  return texts;
}

const std::string kSong = "T125 C4   >    D4   ";

TEST(PassStrings, ForwardsTheSettingsThenEveryCell) {
  const std::vector<PassString> pass = ForwardPassStrings(kSong, 5);
  EXPECT_EQ(Texts(pass),
            (std::vector<std::string>{"O1 L4 T125", "T125 ", "C4   ", ">    ", "D4   "}));
  EXPECT_EQ(pass.front().cell, 0);
  EXPECT_EQ(pass.back().cell, 4);
}

TEST(PassStrings, BackwardsFromTheOctaveTheSongEndsInWithStepsSwapped) {
  const std::vector<PassString> pass = ReversePassStrings(kSong, 5);
  EXPECT_EQ(Texts(pass), (std::vector<std::string>{"O 2", "D4   ", "<    ", "C4   ", "T125 "}));
  EXPECT_EQ(pass[1].cell, 4);
  EXPECT_EQ(pass.back().cell, 1);
}

TEST(PassStrings, OnlyAStepAloneInItsCellIsSwappedAndCounted) {
  struct Case {
    std::string cell;
    std::string reversed;
  };
  const Case cases[] = {
      {"<    ", ">    "}, {">    ", "<    "}, {"< C  ", "< C  "}, {"O3   ", "O3   "}, {"<", "<"}};
  for (const Case& c : cases) EXPECT_EQ(ReversedCell(c.cell), c.reversed) << c.cell;
  EXPECT_EQ(ReverseStartOctave("T125 <    <    < C  O6   ", 5), -1);
  EXPECT_EQ(Texts(ReversePassStrings("T125 <    <    ", 5)).front(), "O-1");
  EXPECT_EQ(Texts(ReversePassStrings("", 5)), (std::vector<std::string>{"O 1"}));
}

}  // namespace
