#include "console/entry_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

// Found by GoogleTest next to NumberEntry, so failures name the result.
void PrintTo(NumberEntry::Result result, std::ostream* out) {
  constexpr const char* kNames[] = {"Ok", "Invalid", "Overflow"};
  *out << kNames[static_cast<int>(result)];
}

namespace {

TEST(ReadTextEntry, ValuesAndRefusals) {
  struct Case {
    std::string line;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"", ""},
      {"    ", ""},
      {"laulu", "laulu"},
      {"  laulu  ", "laulu"},
      {"my song", "my song"},
      {"\x84\x94 \x8E", "\x84\x94 \x8E"},
      {"ab\"c", "ab\"c"},  // a quote only opens a value at its start
      // Quoted: commas and blanks inside are kept; blanks after the closing quote are fine.
      {"\"a, b \"", "a, b "},
      {"   \"  x\"   ", "  x"},
      {"\"\"", ""},
      {"\"open to the end  ", "open to the end  "},
      // Anything after the value is refused.
      {"a,b", std::nullopt},
      {"abc,", std::nullopt},
      {",", std::nullopt},
      {"\"ab\"c", std::nullopt},
      {"\"ab\" ,", std::nullopt},
      {"\"ab\"\"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadTextEntry(c.line), c.value) << "line [" << c.line << "]";
  }
}

using Result = NumberEntry::Result;

TEST(ReadNumberEntry, AcceptedValues) {
  struct Case {
    std::string line;
    float value;
  };
  const Case cases[] = {
      {"", 0},
      {"    ", 0},
      {"4", 4},
      {"  64  ", 64},
      {"1 2 3", 123},
      {"- 5", -5},
      {"+7", 7},
      {"2.5", 2.5f},
      {".5", 0.5f},
      {"5.", 5},
      {"-0", 0},
      {"0.1", 0.1f},
      {"-1.5E2", -150},
      {"1e-2", 0.01f},
      {"2D3", 2000},
      {"2d+3", 2000},
      {"1 e 3", 1000},
      // An exponent mark without digits adds nothing.
      {"1e", 1},
      {"1E+", 1},
      {"12!", 12},
      {"12#", 12},
      {"1.5e1!", 15},
      // Radix forms are 16-bit two's complement.
      {"&HFF", 255},
      {"&hff", 255},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&HFFFF", -1},
      {"&O17", 15},
      {"&o177777", -1},
      {"&H00000000000000FF", 255},
      {"-&H10", -16},
      {"&H10#", 16},
      // Long digit strings, values far in from long exponents.
      {"000000000000000000000000000000000000000000000000000000000007", 7},
      {"12345678901234567890", 12345678901234567890.0f},
      {"1" + std::string(300, '0') + "e-300", 1},
      {"0." + std::string(300, '0') + "1e301", 1},
      {"0e99999999999999999999", 0},
      {std::string(60, '9') + "e-99999999999999999999", 0},
      // Too small for a normal single reads as 0; the smallest normal itself is kept.
      {"1e-50", 0},
      {"1e-40", 0},
      {"-1e-40", 0},
      {"1.17549435e-38", std::numeric_limits<float>::min()},
      {"3.4028235E38", std::numeric_limits<float>::max()},
      {"-3.4028235E38", -std::numeric_limits<float>::max()},
  };
  for (const Case& c : cases) {
    const NumberEntry entry = ReadNumberEntry(c.line);
    EXPECT_EQ(entry.result, Result::Ok) << "line [" << c.line << "]";
    EXPECT_EQ(entry.value, c.value) << "line [" << c.line << "]";
    EXPECT_FALSE(std::signbit(entry.value) && entry.value == 0) << "line [" << c.line << "]";
  }
}

// The decimal is rounded once, straight to single precision. Going through a double first
// would land exactly on the halfway point between two floats and then round to even.
TEST(ReadNumberEntry, RoundsOnceToSingle) {
  struct Case {
    std::string line;
    float value;
  };
  const Case cases[] = {
      {"16777217", 16777216.0f},  // a true tie goes to even
      {"16777219", 16777220.0f},
      {"1.000000059604644775390625", 1.0f},
      {"1.000000059604644775390625000000001", 1.00000011920928955078125f},
  };
  for (const Case& c : cases) {
    const NumberEntry entry = ReadNumberEntry(c.line);
    EXPECT_EQ(entry.result, Result::Ok) << "line [" << c.line << "]";
    EXPECT_EQ(entry.value, c.value) << "line [" << c.line << "]";
  }
}

TEST(ReadNumberEntry, RefusedEntries) {
  struct Case {
    std::string line;
    Result result;
  };
  const Case cases[] = {
      {"1,5", Result::Invalid},
      {"5,", Result::Invalid},
      {",", Result::Invalid},
      {"-", Result::Invalid},
      {"+", Result::Invalid},
      {".", Result::Invalid},
      {"-.", Result::Invalid},
      {"--5", Result::Invalid},
      {"1..2", Result::Invalid},
      {"1.2.3", Result::Invalid},
      {"abc", Result::Invalid},
      {"12x", Result::Invalid},
      {"e5", Result::Invalid},
      {"1e5e5", Result::Invalid},
      {"1e++5", Result::Invalid},
      {"1e1.5", Result::Invalid},
      {"!", Result::Invalid},
      {"1!!", Result::Invalid},
      {"1!2", Result::Invalid},
      {"5%", Result::Invalid},
      {"5&", Result::Invalid},
      {"\"5\"", Result::Invalid},
      {"&", Result::Invalid},
      {"&H", Result::Invalid},
      {"&X1", Result::Invalid},
      {"&HG", Result::Invalid},
      {"&O8", Result::Invalid},
      {"&O18", Result::Invalid},
      {"&H1.5", Result::Invalid},
      {"&HFF,1", Result::Invalid},
      {"1e99,5", Result::Invalid},  // a typing error counts before the size of the value
      {"1e39", Result::Overflow},
      {"-1e39", Result::Overflow},
      {"3.4028236E38", Result::Overflow},
      {"1" + std::string(50, '0'), Result::Overflow},
      {"1e99999999999999999999", Result::Overflow},
      {"&H10000", Result::Overflow},
      {"&O200000", Result::Overflow},
      {"&H" + std::string(40, 'F'), Result::Overflow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadNumberEntry(c.line).result, c.result) << "line [" << c.line << "]";
  }
}

}  // namespace
