/*
 * Builds, reads and edits the song's cells by positions counted from 1. Numbers pass through
 * CellNumber before they go into a cell, and the last cell is found by counting back from the
 * song's end, so the functions rely on the song being whole cells of the given width.
 */
#include "song/song_string.h"

#include "text/number_text.h"
#include "text/text.h"

namespace {

// The number text without its sign position, as cells hold it.
std::string CellNumber(float value) {
  return TrimLeft(NumberText(value));
}

int Length(std::string_view song) {
  return static_cast<int>(song.size());
}

}  // namespace

std::string MakeCell(char letter, float value, int16_t width) {
  const std::string number = CellNumber(value);
  // The letter takes one place of the width: 'C' with 16 at width 5 leaves two blanks after "C16".
  return std::string(1, letter) + number + Blanks(width - 1 - static_cast<int>(number.size()));
}

std::string NewSongHeader(int16_t width) {
  return "T125" + Blanks(width - 4);
}

void AppendCell(std::string& song, std::string_view cell) {
  AppendText(song, cell);
}

int CellCount(std::string_view song, int16_t width) {
  // Integer division leaves out an unfinished cell: 12 characters at width 5 count as 2.
  return Length(song) / width;
}

std::string CellAt(std::string_view song, int index, int16_t width) {
  // At width 5, cell 3 starts at position 11.
  return Substring(song, (index - 1) * width + 1, width);
}

std::string LastCell(std::string_view song, int16_t width) {
  return Substring(song, Length(song) - width + 1, width);
}

char FirstCharOfLastCell(std::string_view song, int16_t width) {
  const std::string first = Substring(song, Length(song) - width + 1, 1);
  // front() must not be called on an empty string, so a zero character stands for no cell.
  return first.empty() ? '\0' : first.front();
}

void RemoveLastCell(std::string& song, int16_t width) {
  song = Substring(song, 1, Length(song) - width);
}

void RewriteHeader(std::string& song, float tempo, int16_t width) {
  const std::string number = CellNumber(tempo);
  // The blanks wipe out what is left of a longer number: 90 over "T125" gives "T90 ", not "T905".
  const std::string header = "T" + number + Blanks(width - 1 - static_cast<int>(number.size()));
  OverwriteSubstring(song, 1, 4, header);
}

void RewriteSharp(std::string& song, float note_length, int16_t width) {
  const std::string number = CellNumber(note_length);
  const std::string sharp = "#" + number + Blanks(width - 2 - static_cast<int>(number.size()));
  // In a song of 20 characters at width 5 the last cell starts at 16, so the sharp goes to 17 and
  // the note letter stays.
  OverwriteSubstring(song, Length(song) - width + 2, 3, sharp);
}

void WriteCharAt(std::string& song, int position, char character) {
  OverwriteSubstring(song, position, 1, std::string_view(&character, 1));
}
