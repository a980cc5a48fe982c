#include "text/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Enough digits to write any float's exact value: the smallest denormal needs 105.
constexpr int kExactDigits = 120;
constexpr std::size_t kExpandedDigits = 16;
constexpr std::size_t kShownDigits = 7;

struct Decimal {
  std::string digits;  // d1 d2 ..., d1 not zero
  int point;           // value = 0.d1 d2 ... x 10^point
};

// Keeps the first `keep` digits, rounding halves up; a carry out of d1 moves the point.
void RoundHalfUp(Decimal& decimal, std::size_t keep) {
  if (decimal.digits.size() <= keep) return;
  const bool up = decimal.digits[keep] >= '5';
  decimal.digits.resize(keep);
  if (!up) return;
  for (std::size_t i = keep; i-- > 0;) {
    if (decimal.digits[i] != '9') {
      ++decimal.digits[i];
      return;
    }
    decimal.digits[i] = '0';
  }
  decimal.digits.insert(decimal.digits.begin(), '1');
  decimal.digits.pop_back();
  ++decimal.point;
}

// The positive, finite, non-zero magnitude as its exact decimal digits.
Decimal ExactDecimal(double magnitude) {
  char text[kExactDigits + 16];
  std::snprintf(text, sizeof text, "%.*e", kExactDigits - 1, magnitude);
  const std::string_view written(text);
  const std::size_t e = written.find('e');
  Decimal decimal;
  decimal.digits.reserve(kExactDigits);
  for (char c : written.substr(0, e)) {
    if (c != '.') decimal.digits.push_back(c);
  }
  decimal.point = std::atoi(text + e + 1) + 1;
  return decimal;
}

std::string Layout(const Decimal& decimal) {
  const std::string& d = decimal.digits;
  const int n = static_cast<int>(d.size());
  const int p = decimal.point;
  std::string text;
  if (p > 7 || std::abs(p - n) > 7) {
    text += d.front();
    if (n > 1) text.append(".").append(d, 1);
    const int exponent = p - 1;
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text += tail;
  } else if (p > 0) {
    text.append(d, 0, static_cast<std::size_t>(std::min(n, p)));
    if (n < p) text.append(static_cast<std::size_t>(p - n), '0');
    if (n > p) text.append(".").append(d, static_cast<std::size_t>(p));
  } else {
    text.append(".").append(static_cast<std::size_t>(-p), '0').append(d);
  }
  return text;
}

}  // namespace

std::string NumberText(float value) {
  const std::string sign = value < 0 ? "-" : " ";
  // Typed entries refuse overflow; the guard keeps a stray value from breaking the expansion.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return sign + "Inf";
  if (value == 0) return " 0";
  Decimal decimal = ExactDecimal(std::fabs(static_cast<double>(value)));
  RoundHalfUp(decimal, kExpandedDigits);
  RoundHalfUp(decimal, kShownDigits);
  while (decimal.digits.back() == '0') decimal.digits.pop_back();
  return sign + Layout(decimal);
}

std::string NumberText(int16_t value) {
  const int wide = value;
  return (wide < 0 ? "-" : " ") + std::to_string(std::abs(wide));
}
