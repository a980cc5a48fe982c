#pragma once

// Reads the value out of a line typed at a line input. A failure makes the line input print
// "Redo from start" (and "Overflow" first for a number beyond the single-precision range).

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> ReadTextEntry(std::string_view line);

struct NumberEntry {
  enum class Result { Ok, Invalid, Overflow };
  Result result;
  float value;
};
NumberEntry ReadNumberEntry(std::string_view line);
