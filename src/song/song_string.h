#pragma once

// The song as one text of fixed-width cells, each a music-string command left-aligned and filled
// with blanks; cell 1 holds the tempo. Every operation that can fail (error 5) does so before the
// song is changed.

#include <cstdint>
#include <string>
#include <string_view>

// The width of the cells the editor writes; it sets the program's CellWidth from this as it starts.
inline constexpr int16_t kCellWidth = 5;

// `letter` followed by the value's number text without its sign blank, filled to `width`.
std::string MakeCell(char letter, float value, int16_t width);
// "T125" and blanks to the cell's end.
std::string NewSongHeader(int16_t width);
void AppendCell(std::string& song, std::string_view cell);
int CellCount(std::string_view song, int16_t width);
std::string CellAt(std::string_view song, int index, int16_t width);  // index from 1
std::string LastCell(std::string_view song, int16_t width);
char FirstCharOfLastCell(std::string_view song, int16_t width);
void RemoveLastCell(std::string& song, int16_t width);
// The first four characters become "T" and the tempo's text; the cell's last character stays.
void RewriteHeader(std::string& song, float tempo, int16_t width);
// Characters 2-4 of the last cell become "#" and the start of the length's text.
void RewriteSharp(std::string& song, float note_length, int16_t width);
void WriteCharAt(std::string& song, int position, char character);  // position from 1
