// What a pass of playback sends the player, listed without a player or a screen.

#include "playback/pass_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr auto kForwards = PassDirection::Forwards;
constexpr auto kBackwards = PassDirection::Backwards;

TEST(PassStrings, EveryCellInOrderAfterTheOpeningSettings) {
  struct Case {
    const char* name;
    std::string song;
    int16_t width;
    PassDirection direction;
    std::vector<std::string> texts;
    std::vector<int> cells;
  };
  const Case cases[] = {
      {"forwards",
       "T125 C4   >    D4   ",
       5,
       kForwards,
       {"O1 L4 T125", "T125 ", "C4   ", ">    ", "D4   "},
       {0, 1, 2, 3, 4}},
      {"backwards: from the octave the song ends in, steps swapped",
       "T125 C4   >    D4   ",
       5,
       kBackwards,
       {"O 2", "D4   ", "<    ", "C4   ", "T125 "},
       {0, 4, 3, 2, 1}},
      // Only a step alone in its cell is swapped and counted.
      {"backwards, steps with company",
       "T125 <    <    < C  O6   ",
       5,
       kBackwards,
       {"O-1", "O6   ", "< C  ", ">    ", ">    ", "T125 "},
       {0, 5, 4, 3, 2, 1}},
      // Steps are as wide as the cells: at width 3 a step is "<" and two blanks.
      {"forwards, width 3",
       "T9 >  <  <  C4 ",
       3,
       kForwards,
       {"O1 L4 T125", "T9 ", ">  ", "<  ", "<  ", "C4 "},
       {0, 1, 2, 3, 4, 5}},
      {"backwards, width 3",
       "T9 >  <  <  C4 ",
       3,
       kBackwards,
       {"O 0", "C4 ", ">  ", ">  ", "<  ", "T9 "},
       {0, 5, 4, 3, 2, 1}},
      {"backwards, width 3, a step with company",
       "T9 < C",
       3,
       kBackwards,
       {"O 1", "< C", "T9 "},
       {0, 2, 1}},
      {"empty, forwards", "", 5, kForwards, {"O1 L4 T125"}, {0}},
      {"empty, backwards", "", 5, kBackwards, {"O 1"}, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<PassString> pass = PassStrings(c.song, c.width, c.direction);
    std::vector<std::string> texts;
    std::vector<int> cells;
    for (const PassString& string : pass) {
      texts.push_back(string.text);
      cells.push_back(string.cell);
    }
    EXPECT_EQ(texts, c.texts) << c.name;
    EXPECT_EQ(cells, c.cells) << c.name;
  }
}

}  // namespace
