/*
 * Pins down the functions that keep a song as one string of five-character cells, the first of
 * them the tempo header. The tests build strings with NewSongHeader, MakeCell and AppendCell,
 * change them in place and compare the whole text, so a stray write into a neighbouring cell would
 * show. Positions count from 1. A refused call raises error 5, which ErrorOf hands back as a
 * number, with 0 for success.
 */
#include "song/song_string.h"

#include <gtest/gtest.h>

#include "error_of.h"
#include "text/basic_error.h"

namespace {

constexpr int16_t kWidth = 5;

TEST(SongString, NewSongIsOneHeaderCell) {
  const std::string song = NewSongHeader(kWidth);
  EXPECT_EQ(song, "T125 ");
  EXPECT_EQ(CellCount(song, kWidth), 1);
  EXPECT_EQ(LastCell(song, kWidth), "T125 ");
}

TEST(SongString, MakeCellFillsWithBlanks) {
  struct Case {
    char letter;
    float value;
    const char* cell;
  };
  const Case cases[] = {
      {'C', 4, "C4   "},   {'C', 64, "C64  "},   {'P', 16, "P16  "},    {'O', 3, "O3   "},
      {'T', 255, "T255 "}, {'C', 1.5f, "C1.5 "}, {'C', 12.5f, "C12.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeCell(c.letter, c.value, kWidth), c.cell) << c.cell;
  }
  EXPECT_EQ(ErrorOf([] { MakeCell('C', 1.25f, kWidth); }), 0);  // "1.25" exactly fills
  // The letter and "12.25" need six characters, one more than the cell has, so the call is refused
  // and nothing is cut.
  EXPECT_EQ(ErrorOf([] { MakeCell('C', 12.25f, kWidth); }), 5);
}

TEST(SongString, CellsAndRemoval) {
  std::string song = NewSongHeader(kWidth);
  AppendCell(song, MakeCell('C', 4, kWidth));
  AppendCell(song, ">    ");
  EXPECT_EQ(CellCount(song, kWidth), 3);
  EXPECT_EQ(CellAt(song, 2, kWidth), "C4   ");
  EXPECT_EQ(FirstCharOfLastCell(song, kWidth), '>');
  RemoveLastCell(song, kWidth);
  RemoveLastCell(song, kWidth);
  EXPECT_EQ(song, "T125 ");
}

TEST(SongString, HeaderRewriteKeepsFifthCharacter) {
  std::string song = NewSongHeader(kWidth);
  RewriteHeader(song, 50, kWidth);
  EXPECT_EQ(song, "T50  ");
  RewriteHeader(song, 200, kWidth);
  EXPECT_EQ(song, "T200 ");
  RewriteHeader(song, 125, kWidth);
  EXPECT_EQ(song, "T125 ");
  song = "XXXXXC4   ";
  // Only four characters are written: "T32 " covers the first four X's and the fifth stays.
  RewriteHeader(song, 32, kWidth);
  EXPECT_EQ(song, "T32 XC4   ");
}

TEST(SongString, SharpRewrite) {
  struct Case {
    const char* last_cell;
    float length;
    const char* result;
  };
  // The old length goes together with its dots. The new one gets two characters after the sharp,
  // so 1.5 leaves "1." in "C#1. ".
  const Case cases[] = {
      {"C4   ", 4, "C#4  "}, {"C16  ", 4, "C#4  "},    {"C4   ", 16, "C#16 "},
      {"C4.. ", 8, "C#8  "}, {"C4   ", 1.5f, "C#1. "}, {"C16. ", 16, "C#16 "},
  };
  for (const Case& c : cases) {
    std::string song = std::string("T125 ") + c.last_cell;
    RewriteSharp(song, c.length, kWidth);
    EXPECT_EQ(song, std::string("T125 ") + c.result) << c.last_cell << " " << c.length;
  }
  std::string song = "T125 C4   ";
  // Four characters of number are refused, although the three of "1.5" were cut to two.
  EXPECT_EQ(ErrorOf([&] { RewriteSharp(song, 12.5f, kWidth); }), 5);
  EXPECT_EQ(ErrorOf([&] { RewriteSharp(song, 1.25f, kWidth); }), 5);
  EXPECT_EQ(song, "T125 C4   ");
}

TEST(SongString, EmptySongRefusesCellReads) {
  std::string song;
  // Counting the cells of an empty song is allowed; reading or rewriting one is not.
  EXPECT_EQ(CellCount(song, kWidth), 0);
  EXPECT_EQ(ErrorOf([&] { FirstCharOfLastCell(song, kWidth); }), 5);
  EXPECT_EQ(ErrorOf([&] { LastCell(song, kWidth); }), 5);
  EXPECT_EQ(ErrorOf([&] { RewriteHeader(song, 100, kWidth); }), 5);
  EXPECT_EQ(ErrorOf([&] { RewriteSharp(song, 4, kWidth); }), 5);
}

TEST(SongString, WriteCharStaysInside) {
  std::string song = "T125 C16. ";
  WriteCharAt(song, 10, '.');
  EXPECT_EQ(song, "T125 C16..");
  EXPECT_EQ(ErrorOf([&] { WriteCharAt(song, 11, '.'); }), 5);
  EXPECT_EQ(ErrorOf([&] { WriteCharAt(song, 0, '.'); }), 5);
  EXPECT_EQ(song, "T125 C16..");
}

TEST(SongString, AppendRefusesPastTextLimit) {
  // These are 6553 whole cells; one more would make 32770 characters, past the limit of 32767.
  std::string song(32765, 'x');
  EXPECT_EQ(ErrorOf([&] { AppendCell(song, "C4   "); }), 5);
  EXPECT_EQ(song.size(), 32765u);
}

}  // namespace
