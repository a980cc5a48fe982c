#pragma once

// Reads the value out of a line typed at a line input. A failure makes the line input print
// "Redo from start" (and "Overflow" first for a number beyond the single-precision range).

#include <optional>
#include <string>
#include <string_view>

// Leading blanks skipped; a quoted value runs to the next quote (blanks may follow it), an
// unquoted one to the end with trailing blanks dropped. Any comma outside quotes fails.
std::optional<std::string> ReadTextEntry(std::string_view line);

// A number is a sign, then digits with an optional point and an optional E or D exponent (its
// sign and digits optional too), or &H hex / &O octal digits (16 bits, two's complement), then
// an optional ! or #. An empty line is 0. Blanks count nowhere, not even between
// &H digits. The type marks % and & are not taken after a number, so "5%" is asked again.
// Values too small for a normal single read as 0.
struct NumberEntry {
  enum class Result { Ok, Invalid, Overflow };
  Result result;
  float value;
};
NumberEntry ReadNumberEntry(std::string_view line);
