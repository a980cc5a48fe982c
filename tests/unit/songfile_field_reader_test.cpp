#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "show_bytes.h"
#include "songfile/field_reader.h"
#include "text/basic_error.h"

namespace {

using namespace std::string_literals;

ByteRefill FromText(const std::string& bytes) {
  return [bytes, offset = std::size_t{0}](char* buffer, std::size_t capacity) mutable {
    const std::size_t count = std::min(capacity, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, count);
    offset += count;
    return count;
  };
}

struct Outcome {
  std::vector<std::string> fields;
  int error = 0;  // of the read after the last field, 0 when AtEnd stopped the reading
};

// Reads the way a ".bas" file is read: fields until AtEnd.
Outcome ReadAll(const std::string& bytes, std::size_t buffer_bytes) {
  FieldReader reader(FromText(bytes), buffer_bytes);
  Outcome outcome;
  try {
    while (!reader.AtEnd()) outcome.fields.push_back(reader.ReadField());
  } catch (const BasicError& error) {
    outcome.error = error.number;
  }
  return outcome;
}

TEST(FieldReader, FieldRule) {
  struct Case {
    std::string bytes;
    std::vector<std::string> fields;
    int error;
  };
  const Case cases[] = {
      {"T125 C4   \r\n", {"T125 C4"}, 0},
      {"PLAY \"T125 C4   \"\r\nPLAY \"\"\r\n", {"PLAY \"T125 C4   \"", "PLAY \"\""}, 0},
      {"C4,D4\r\n", {"C4", "D4"}, 0},
      {"a  ,b", {"a", "b"}, 0},
      {"   lead", {"lead"}, 0},
      {"\t x", {"x"}, 0},
      // Lone line feeds are dropped and join the lines; a 13 right after them goes too.
      {"a\nb\r\n", {"ab"}, 0},
      {"a\n\rb\r\n", {"ab"}, 0},
      {"a\n\n\rb", {"ab"}, 0},
      {"a\n\r\rb", {"a", "b"}, 0},
      {"a\rb", {"a", "b"}, 0},
      {"a\r\rb", {"a", "", "b"}, 0},
      {"a\r\n\r\n", {"a", ""}, 0},
      {"a\0b\r\n"s, {"ab"}, 0},
      // Quoted fields keep blanks, commas and line ends; the quote after them closes.
      {"  \"x, y \"  ,z\r\n", {"x, y ", "z"}, 0},
      {"\"a\r\nb\"\r\nc", {"a\r\nb", "c"}, 0},
      {"\"a\0b\""s, {"ab"}, 0},
      {"\"open", {"open"}, 0},
      {"\"ab\"cd\r\n", {"ab", "cd"}, 0},
      {"\"a\"\n", {"a", ""}, 0},
      {"\"\"", {""}, 0},
      // A quote the blanks and tabs lead up to still starts the value.
      {"\t\"q r\"s", {"q r"}, 0},
      {"\n\"x\" ", {"x"}, 0},
      {"x\"y\"", {"x\"y\""}, 0},
      // Byte 26 ends the data wherever it stands.
      {"abc\x1a"
       "def",
       {"abc"},
       0},
      {"\"ab\x1a"
       "cd\"",
       {"ab"},
       0},
      {"\x1a"
       "abc",
       {},
       0},
      // Only blanks before the end.
      {"ab   \r\n   ", {"ab"}, 62},
      {"ab,   \x1a"
       "x",
       {"ab"},
       62},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer_bytes : {1, 2, 3, 65536}) {
      const Outcome outcome = ReadAll(c.bytes, buffer_bytes);
      EXPECT_EQ(ShowBytes(outcome.fields), ShowBytes(c.fields))
          << ShowBytes({c.bytes}) << " buffer " << buffer_bytes;
      EXPECT_EQ(outcome.error, c.error) << ShowBytes({c.bytes}) << " buffer " << buffer_bytes;
    }
  }
}

TEST(FieldReader, NothingButBlanksIsPastTheEnd) {
  for (const std::string bytes : {"", "     ", "  \x1a  "}) {
    FieldReader reader(FromText(bytes));
    try {
      reader.ReadField();
      ADD_FAILURE() << ShowBytes({bytes});
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number, 62) << ShowBytes({bytes});
    }
  }
}

TEST(FieldReader, AtEndReadsNothing) {
  FieldReader reader(FromText("C4\r\n\x1a"));
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadField(), "C4");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(reader.AtEnd());
}

TEST(FieldReader, LongestField) {
  for (const std::string frame : {"%\r\n", "\"%\"", "%"}) {
    for (std::size_t length : {kMaxFieldLength, kMaxFieldLength + 1}) {
      std::string bytes = frame;
      bytes.replace(bytes.find('%'), 1, std::string(length, 'C'));
      const Outcome outcome = ReadAll(bytes, 4096);
      const bool fits = length <= kMaxFieldLength;
      EXPECT_EQ(outcome.error, fits ? 0 : 5) << ShowBytes({frame}) << " " << length;
      if (fits) {
        EXPECT_EQ(outcome.fields, std::vector<std::string>{std::string(length, 'C')});
      }
    }
  }
}

// A field that never ends is refused as soon as it is too long, without reading on.
TEST(FieldReader, EndlessFieldStopsTheReading) {
  std::size_t bytes_given = 0;
  FieldReader reader(
      [&bytes_given](char* buffer, std::size_t capacity) {
        std::memset(buffer, 'C', capacity);
        bytes_given += capacity;
        return capacity;
      },
      4096);
  try {
    reader.ReadField();
    ADD_FAILURE() << "an endless field was taken";
  } catch (const BasicError& error) {
    EXPECT_EQ(error.number, 5);
  }
  EXPECT_LE(bytes_given, kMaxFieldLength + 4096);
}

}  // namespace
