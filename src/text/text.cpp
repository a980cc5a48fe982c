/*
 * Cuts, repeats, trims, overwrites and joins byte strings, turning 1-based positions into 0-based
 * offsets. Arguments are checked before any text is touched, so a refused call leaves its target
 * as it was; the code after each check relies on RaiseError not returning.
 */
#include "text/text.h"

#include <algorithm>
#include <cmath>

#include "text/basic_error.h"

std::string Blanks(int count) {
  if (count < 0) RaiseError(kIllegalFunctionCall);
  if (static_cast<std::size_t>(count) > kMaxTextLength) RaiseError(kIllegalFunctionCall);
  return std::string(count, ' ');
}

// Only the first byte of the text counts: 3 and "ab" give "aaa". An empty text is refused even for
// a count of 0.
std::string RepeatChar(int count, std::string_view text) {
  if (count < 0 || text.empty()) RaiseError(kIllegalFunctionCall);
  if (static_cast<std::size_t>(count) > kMaxTextLength) RaiseError(kIllegalFunctionCall);
  return std::string(count, text.front());
}

std::string Substring(std::string_view text, int start, int length) {
  if (start < 1 || length < 0) RaiseError(kIllegalFunctionCall);
  const auto from = static_cast<std::size_t>(start - 1);
  // A start past the end gives an empty text, and substr clips a length that is too long: "hello"
  // from 4 for 10 gives "lo".
  if (from >= text.size()) return {};
  return std::string(text.substr(from, static_cast<std::size_t>(length)));
}

std::string Substring(std::string_view text, int start) {
  if (start < 1) RaiseError(kIllegalFunctionCall);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return {};
  return std::string(text.substr(from));
}

void OverwriteSubstring(std::string& target, int start, int length, std::string_view source) {
  if (start < 1 || length < 0 || static_cast<std::size_t>(start) > target.size()) {
    RaiseError(kIllegalFunctionCall);
  }
  const auto from = static_cast<std::size_t>(start - 1);
  // The smallest of length, room and source size wins, so the target never changes size: "abcdef"
  // from 5 for 4 with "xyz" has room for 2 and becomes "abcdxy".
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), target.size() - from);
  count = std::min(count, source.size());
  target.replace(from, count, source.substr(0, count));
}

std::string TrimLeft(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

int16_t RoundHalfEven(float value) {
  const float rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
  // Written as a negation so that NaN, which fails both comparisons, is refused too. The range
  // applies after rounding: 32767.4 passes as 32767, 32767.5 becomes 32768 and is refused.
  if (!(rounded >= -32768.0f && rounded <= 32767.0f)) RaiseError(kIllegalFunctionCall);
  return static_cast<int16_t>(rounded);
}

std::string Join(std::string_view first, std::string_view second) {
  std::string result(first);
  AppendText(result, second);
  return result;
}

void AppendText(std::string& target, std::string_view more) {
  if (target.size() + more.size() > kMaxTextLength) RaiseError(kIllegalFunctionCall);
  target.append(more);
}
