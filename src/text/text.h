#pragma once

// The small text operations every part of the program shares. Texts are byte strings in code
// page 437; positions count from 1. A refused argument raises error 5.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxTextLength = 32767;

std::string Blanks(int count);
std::string RepeatChar(int count, std::string_view text);
std::string Substring(std::string_view text, int start, int length);
std::string Substring(std::string_view text, int start);
void OverwriteSubstring(std::string& target, int start, int length, std::string_view source);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string UpperCase(std::string_view text);
int16_t RoundHalfEven(float value);

// Joins refuse to make a text longer than kMaxTextLength (error 5).
std::string Join(std::string_view first, std::string_view second);
void AppendText(std::string& target, std::string_view more);
