/*
 * Checks the string helpers by their results and by the error code of the calls they refuse.
 * ErrorOf runs a call and yields that code, with 0 standing for a call that went through; each
 * refusal here expects 5. The larger tests walk tables whose rows hold input, expected result and
 * expected code, so a new edge case is usually one more row. Text lengths are bounded at 32767
 * throughout, and positions in a text count from 1.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "error_of.h"
#include "text/basic_error.h"

namespace {

TEST(Text, BlanksAndRepeatChar) {
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(3), "   ");
  EXPECT_EQ(Blanks(32767).size(), 32767u);
  EXPECT_EQ(RepeatChar(3, "xyz"), "xxx");
  EXPECT_EQ(RepeatChar(0, "x"), "");
  EXPECT_EQ(RepeatChar(2, "\xC4"), "\xC4\xC4");

  EXPECT_EQ(ErrorOf([] { Blanks(-1); }), 5);
  EXPECT_EQ(ErrorOf([] { Blanks(32768); }), 5);
  EXPECT_EQ(ErrorOf([] { RepeatChar(-1, "x"); }), 5);
  EXPECT_EQ(ErrorOf([] { RepeatChar(2, ""); }), 5);
  // An empty source is refused even when no copies are wanted, so the source is checked whatever
  // the count is.
  EXPECT_EQ(ErrorOf([] { RepeatChar(0, ""); }), 5);
  EXPECT_EQ(ErrorOf([] { RepeatChar(32768, "x"); }), 5);
}

TEST(Text, Substring) {
  constexpr std::nullopt_t kToEnd = std::nullopt;
  struct Case {
    int start;
    std::optional<int> length;  // none: to the end
    const char* result;
    int error;
  };
  // A start past the end gives an empty text, be it 6 or 100 for five characters, while a start
  // below 1 or a negative length is refused.
  const Case cases[] = {
      {1, 2, "ab", 0},    {4, 5, "de", 0}, {5, 1, "e", 0},        {6, 1, "", 0},
      {100, 1, "", 0},    {2, 0, "", 0},   {3, kToEnd, "cde", 0}, {5, kToEnd, "e", 0},
      {6, kToEnd, "", 0}, {0, 1, "", 5},   {1, -1, "", 5},        {0, kToEnd, "", 5},
      {-3, 2, "", 5},
  };
  for (const Case& c : cases) {
    // A refused call throws before the assignment, so the result stays empty, which is why refused
    // rows expect "".
    std::string result;
    const int error = ErrorOf([&] {
      result = c.length ? Substring("abcde", c.start, *c.length) : Substring("abcde", c.start);
    });
    const std::string shown = c.length ? std::to_string(*c.length) : "to end";
    EXPECT_EQ(error, c.error) << c.start << ", " << shown;
    EXPECT_EQ(result, c.result) << c.start << ", " << shown;
  }
  EXPECT_EQ(Substring("", 1, 3), "");
  EXPECT_EQ(Substring("", 1), "");
}

TEST(Text, OverwriteSubstringKeepsTargetLength) {
  struct Case {
    const char* target;
    int start;
    int length;
    const char* source;
    const char* result;  // the target afterwards; unchanged when refused
    int error;
  };
  // The count replaced is the smallest of the length, the source's size and the room left. For
  // start 4, length 9 and "XYZ" in "abcde" the room is 2, so only "XY" goes in. Unlike Substring,
  // a start one past the end is refused.
  const Case cases[] = {
      {"abcde", 2, 3, "XYZW", "aXYZe", 0},
      {"abcde", 2, 9, "XY", "aXYde", 0},   // the source is shorter
      {"abcde", 4, 9, "XYZ", "abcXY", 0},  // cut at the target's end
      {"abcde", 5, 1, "XYZ", "abcdX", 0},
      {"abcde", 1, 0, "XYZ", "abcde", 0},
      {"abcde", 1, 5, "", "abcde", 0},
      {"abcde", 6, 1, "X", "abcde", 5},  // one past the end
      {"abcde", 0, 1, "X", "abcde", 5},
      {"abcde", 1, -1, "X", "abcde", 5},
      {"", 1, 1, "X", "", 5},
  };
  for (const Case& c : cases) {
    std::string target = c.target;
    EXPECT_EQ(ErrorOf([&] { OverwriteSubstring(target, c.start, c.length, c.source); }), c.error)
        << c.target << " " << c.start << " " << c.length << " " << c.source;
    EXPECT_EQ(target, c.result) << c.target << " " << c.start << " " << c.length << " " << c.source;
  }
}

TEST(Text, TrimAndUpperCase) {
  EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(TrimRight("  a b  "), "  a b");
  EXPECT_EQ(TrimLeft("    "), "");
  EXPECT_EQ(TrimRight("    "), "");
  EXPECT_EQ(TrimRight(""), "");
  // Only code 32 is a blank.
  EXPECT_EQ(TrimLeft("\t a"), "\t a");
  EXPECT_EQ(TrimRight("a \t"), "a \t");
  // The explicit size 3 keeps the zero byte in the string; it is no blank, so it also shields the
  // blank before it.
  EXPECT_EQ(TrimRight(std::string("a \0", 3)), std::string("a \0", 3));

  // Only a to z change; the code-page letters and the neighbours of the range stay.
  EXPECT_EQ(UpperCase("azAZ09 `{@["), "AZAZ09 `{@[");
  // The literal is split because a hex escape takes every hex digit that follows: "\x8Ec" would be
  // read as one escape.
  EXPECT_EQ(UpperCase("\x84\x94\x8E"
                      "c#"),
            "\x84\x94\x8E"
            "C#");
}

TEST(Text, RoundHalfEven) {
  struct Case {
    float value;
    int result;
    int error;
  };
  // Ties go to the even neighbour, and the range is checked on the rounded value: -32768.5 rounds
  // to -32768 and fits, while 32767.5 rounds to 32768 and is refused.
  const Case cases[] = {
      {32.5f, 32, 0},
      {33.5f, 34, 0},
      {-32.5f, -32, 0},
      {-33.5f, -34, 0},
      {0.5f, 0, 0},
      {1.5f, 2, 0},
      {2.4999998f, 2, 0},
      {2.5000002f, 3, 0},
      {-0.4f, 0, 0},
      {32767.4f, 32767, 0},
      {-32768.5f, -32768, 0},
      {32767.5f, 0, 5},
      {-32769.0f, 0, 5},
      {1e10f, 0, 5},
      {std::numeric_limits<float>::infinity(), 0, 5},
      {std::numeric_limits<float>::quiet_NaN(), 0, 5},
  };
  for (const Case& c : cases) {
    int result = 0;
    EXPECT_EQ(ErrorOf([&] { result = RoundHalfEven(c.value); }), c.error) << c.value;
    EXPECT_EQ(result, c.result) << c.value;
  }
}

TEST(Text, JoinsStopAtLongestText) {
  // 16384 + 16383 is exactly 32767, the longest text allowed; two halves make 32768, one too many.
  const std::string half(16384, 'a');
  EXPECT_EQ(Join(half, std::string(16383, 'b')).size(), 32767u);
  EXPECT_EQ(ErrorOf([&] { Join(half, half); }), 5);

  std::string target(32766, 'a');
  AppendText(target, "b");
  EXPECT_EQ(target.size(), 32767u);
  EXPECT_EQ(ErrorOf([&] { AppendText(target, "c"); }), 5);
  // A refused append must leave the target as it was, neither grown nor cut.
  EXPECT_EQ(target.size(), 32767u);
  EXPECT_EQ(target.back(), 'b');
  AppendText(target, "");  // an empty join still fits
}

}  // namespace
