#pragma once

// The number-to-text rule: a sign character first (a blank for zero and above), at most seven
// significant digits, no zero before the decimal point, E notation for very large or small values.
// Infinities and NaN, which typed entries never give, show as Inf and NaN after the sign.

#include <cstdint>
#include <string>

std::string NumberText(float value);
std::string NumberText(int16_t value);
