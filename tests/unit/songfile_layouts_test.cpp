/*
 * Checks how a song is laid out in ".mus", ".bas" and ".txt" files and how such files are read
 * back. SaveAs and OpenAs run the real writer and reader on one file name per kind, so each test
 * sets up a scratch directory before calling them. Some tests compare exact bytes, some save and
 * reopen, and the rest feed in files the program would not write itself. A song that opens must
 * consist of whole cells.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "song/song_string.h"
#include "songfile/song_layouts.h"
#include "songfile/text_file.h"
#include "songfile_test_files.h"

namespace {

using namespace std::string_literals;

constexpr int16_t kWidth = 5;
const char* const kKinds[] = {".mus", ".bas", ".txt"};

void SaveAs(const std::string& kind, const std::string& song) {
  TextFileWriter file("laulu" + kind);
  WriteSong(file, song, kind, kWidth);
  // Closed here so that the bytes are in the file before a test reads it.
  file.Close();
}

std::string OpenAs(const std::string& kind) {
  TextFileReader file("laulu" + kind);
  return ReadSong(file, kind, kWidth);
}

// Every kind of cell the editor makes, with the cells whose trailing blanks a line loses last.
std::string EveryCellKind() {
  std::string song = NewSongHeader(kWidth);
  for (const char* cell : {"C4   ", "C64  ", "C#4  ", "F#16 ", "C#1. ", "D4.  ", "E8.. ", "P16  ",
                           "O3   ", ">    ", "G1   ", "T255 ", "<    "}) {
    AppendCell(song, cell);
  }
  return song;
}

std::string Cells(int count) {
  // The header is the first cell, so the loop starts at 1 and Cells(1) is the header alone.
  std::string song = NewSongHeader(kWidth);
  // Letters repeat after 7 cells and lengths after 64, so neighbours differ and a lost or swapped
  // cell shows: i = 1 gives "B2   ", i = 63 "A64  ", i = 64 "B1   ".
  for (int i = 1; i < count; ++i) AppendCell(song, MakeCell("ABCDEFG"[i % 7], 1 + i % 64, kWidth));
  return song;
}

TEST(SongLayouts, FilesByteForByte) {
  ScratchDirectory directory;
  // Twelve cells fill a PLAY line: 6 characters before them, 60 of song, the closing quote and the
  // line end make 69.
  const std::string full_line = "PLAY \"" + Cells(12) + "\"\r\n";
  struct Case {
    std::string song;
    const char* kind;
    std::string file;
  };
  // A song that ends exactly at a full line still gets an empty PLAY line after it, while a
  // thirteenth cell takes that line's place. The other two kinds put the whole song on one line,
  // however long.
  const Case cases[] = {
      {"T125 ", ".mus", "T125 \r\n"},
      {"T125 ", ".txt", "T125 \r\n"},
      {"T125 ", ".bas", "PLAY \"T125 \"\r\n"},
      {"", ".mus", "\r\n"},
      {"", ".bas", "PLAY \"\"\r\n"},
      {Cells(12), ".bas", full_line + "PLAY \"\"\r\n"},
      {Cells(13), ".bas", full_line + "PLAY \"" + Cells(13).substr(60) + "\"\r\n"},
      {Cells(600), ".txt", Cells(600) + "\r\n"},
  };
  for (const Case& c : cases) {
    SaveAs(c.kind, c.song);
    EXPECT_EQ(ReadBytes("laulu"s + c.kind), c.file) << c.kind << " of " << c.song.size() / 5;
  }
  EXPECT_EQ(full_line.size(), 69u);
}

TEST(SongLayouts, SixHundredCells) {
  ScratchDirectory directory;
  const std::string song = Cells(600);
  SaveAs(".mus", song);
  // 600 cells of 5 characters and the two of the line end.
  EXPECT_EQ(ReadBytes("laulu.mus").size(), 3002u);
  SaveAs(".bas", song);
  const std::string file = ReadBytes("laulu.bas");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < file.size();) {
    const std::size_t end = file.find("\r\n", start);
    // Has to stop the test: npos + 2 wraps round to 1, and the loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  // 600 cells make 50 full lines, and the empty closing line is the 51st.
  ASSERT_EQ(lines.size(), 51u);
  for (std::size_t i = 0; i < 50; ++i) {
    EXPECT_EQ(lines[i], "PLAY \"" + song.substr(i * 60, 60) + "\"") << "line " << i + 1;
  }
  EXPECT_EQ(lines[50], "PLAY \"\"");
}

TEST(SongLayouts, EverySongComesBackInEveryKind) {
  ScratchDirectory directory;
  std::vector<std::string> songs = {"", EveryCellKind(), Cells(600), Cells(1000)};
  for (int count = 1; count <= 25; ++count) songs.push_back(Cells(count));
  // EveryCellKind has 14 cells, so each length up to 14 ends the song on a different cell; beyond
  // that substr just returns the whole song again.
  for (int count = 1; count <= 25; ++count) songs.push_back(EveryCellKind().substr(0, count * 5));
  for (const char* kind : kKinds) {
    for (const std::string& song : songs) {
      // Each save goes over the file of the one before. One cell follows a thousand here, and as a
      // ".bas" file is read to its end, leftover lines would turn up in the song.
      SaveAs(kind, song);
      EXPECT_EQ(OpenAs(kind), song) << kind << " " << song;
    }
  }
}

TEST(SongLayouts, FilesFromElsewhere) {
  ScratchDirectory directory;
  struct Case {
    std::string file;
    const char* kind;
    std::string song;
    int error;
  };
  const std::string too_long(kMaxFieldLength + 1, 'C');
  std::string too_many_lines;
  // 546 lines of 60 characters make 32760 and still fit; the 547th brings the song to 32820.
  for (int i = 0; i < 547; ++i) too_many_lines += "PLAY \"" + std::string(60, 'C') + "\"\r\n";
  // A ".bas" line loses its first six characters and its last one, whatever they are:
  // "123456abcdeX" leaves "abcde" and "1234567" nothing. The other kinds take the first field
  // alone, so "  C4   D4,E4" gives "C4   D4", filled up to ten characters. Literals are split
  // after \x1a because a hex escape would swallow a following C or D as another digit.
  const Case cases[] = {
      {"C4\r\n", ".txt", "C4   ", 0},
      {"hello", ".txt", "hello", 0},
      {"  C4   D4,E4\r\n", ".mus", "C4   D4   ", 0},
      {"C4\nD4\nE4\n", ".mus", "C4D4E4    ", 0},  // line feeds alone join the lines
      {"\"  C4 \" rest", ".mus", "  C4 ", 0},
      {"T125 C4\x1a"
       "D4",
       ".mus", "T125 C4   ", 0},
      {"\r\n", ".mus", "", 0},
      {"", ".mus", "", 62},
      {"     ", ".txt", "", 62},
      {"\x1a"
       "C4",
       ".txt", "", 62},
      {"", ".bas", "", 0},
      {"\x1a", ".bas", "", 0},
      {"PLAY \"C4   \"\r\n", ".bas", "C4   ", 0},
      {"10 PLAY \"C4   \"\r\n", ".bas", "Y \"C4     ", 0},  // six characters dropped unseen
      {"123456abcdeX\r\n1234567\r\n", ".bas", "abcde", 0},
      {"PLAY \"C4   \"\r\n\r\n", ".bas", "", 5},        // a blank line
      {"PLAY \"C4   \"\r\n123456\r\n", ".bas", "", 5},  // a line shorter than 7
      {"PLAY \"C4   \"\r\n   ", ".bas", "", 62},
      {std::string(kMaxFieldLength, 'C'), ".mus", "", 5},  // padding would pass 32767
      {std::string(kMaxFieldLength - 1, 'C'), ".mus", std::string(kMaxFieldLength - 1, 'C'), 0},
      {too_long, ".mus", "", 5},
      {"PLAY \"" + too_long + "\"", ".bas", "", 5},
      {too_many_lines, ".bas", "", 5},  // the song would pass 32767
  };
  for (const Case& c : cases) {
    WriteBytes("laulu"s + c.kind, c.file);
    std::string song;
    EXPECT_EQ(ErrorOf([&] { song = OpenAs(c.kind); }), c.error) << c.kind << " " << c.file;
    // After an error the assignment never took place, so there is no song to compare.
    if (c.error == 0) {
      EXPECT_EQ(song, c.song) << c.kind << " " << c.file;
    }
  }
}

// Whatever a file holds, it opens as whole cells or raises an error the trap knows.
TEST(SongLayouts, RandomBytes) {
  ScratchDirectory directory;
  // A fixed seed lets a failing round be run again with the same bytes.
  std::mt19937 random(20240613);
  // The distribution is not defined for char types, hence int and the cast below.
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 5000);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(length(random), '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    // Fewer marks, so reading goes on past the first few hundred bytes.
    if (round % 2 == 0) std::erase(bytes, '\x1a');
    for (const char* kind : kKinds) {
      WriteBytes("laulu"s + kind, bytes);
      std::string song;
      const int error = ErrorOf([&] { song = OpenAs(kind); });
      // 5 and 62 are the refusals the table above expects too; another number would mean a failure
      // of a different sort.
      EXPECT_TRUE(error == 0 || error == 5 || error == 62) << kind << " round " << round;
      if (error == 0) {
        EXPECT_EQ(song.size() % kWidth, 0u) << kind << " round " << round;
      }
    }
  }
}

}  // namespace
