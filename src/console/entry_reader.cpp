#include "console/entry_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// Far beyond any single-precision exponent, so clamping to it never changes a result.
constexpr int64_t kExponentClamp = 1'000'000'000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Above every radix, so a non-digit ends any run of digits.
constexpr int kNotADigit = 36;

int DigitValue(char c) {
  c = Upper(c);
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return kNotADigit;
}

NumberEntry Invalid() {
  return {NumberEntry::Result::Invalid, 0};
}
NumberEntry Overflow() {
  return {NumberEntry::Result::Overflow, 0};
}

// Walks the entry with its blanks already taken out.
class NumberScanner {
 public:
  explicit NumberScanner(std::string text) : text_(std::move(text)) {}

  NumberEntry Read() {
    if (text_.empty()) return {NumberEntry::Result::Ok, 0};
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') negative = Take() == '-';
    const NumberEntry entry = Peek() == '&' ? ReadRadix() : ReadDecimal();
    if (entry.result == NumberEntry::Result::Invalid) return entry;
    if (Peek() == '!' || Peek() == '#') Take();
    // A typing error after the value outranks its size: "1E99,5" is not an overflow.
    if (at_ < text_.size()) return Invalid();
    if (entry.result == NumberEntry::Result::Overflow || entry.value == 0) return entry;
    return {NumberEntry::Result::Ok, negative ? -entry.value : entry.value};
  }

 private:
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  char Take() { return text_[at_++]; }

  // &H and &O: up to 16 bits, taken as a 16-bit two's complement integer.
  NumberEntry ReadRadix() {
    Take();
    const char kind = Upper(Peek());
    if (kind != 'H' && kind != 'O') return Invalid();
    Take();
    const int radix = kind == 'H' ? 16 : 8;
    uint32_t value = 0;
    bool any = false;
    bool too_big = false;
    while (DigitValue(Peek()) < radix) {
      const int digit = DigitValue(Take());
      // Stop adding once past 16 bits, so a long run of digits cannot wrap the sum.
      if (!too_big) value = value * radix + digit;
      too_big = value > 0xFFFF;
      any = true;
    }
    if (!any) return Invalid();
    if (too_big) return Overflow();
    return {NumberEntry::Result::Ok, static_cast<float>(static_cast<int16_t>(value))};
  }

  // Digits with an optional point and exponent, rounded once, straight to single precision.
  NumberEntry ReadDecimal() {
    std::string mantissa;  // significant digits, leading zeros dropped
    int64_t exponent = 0;
    bool any = false;
    while (IsDigit(Peek())) {
      AddDigit(mantissa, Take());
      any = true;
    }
    if (Peek() == '.') {
      Take();
      while (IsDigit(Peek())) {
        AddDigit(mantissa, Take());
        --exponent;
        any = true;
      }
    }
    if (!any) return Invalid();
    if (Upper(Peek()) == 'E' || Upper(Peek()) == 'D') {
      Take();
      bool negative = false;
      if (Peek() == '+' || Peek() == '-') negative = Take() == '-';
      int64_t written = 0;
      while (IsDigit(Peek())) written = std::min(written * 10 + (Take() - '0'), kExponentClamp);
      exponent += negative ? -written : written;
    }
    return ToSingle(mantissa, exponent);
  }

  static void AddDigit(std::string& mantissa, char digit) {
    if (!mantissa.empty() || digit != '0') mantissa.push_back(digit);
  }

  static NumberEntry ToSingle(std::string mantissa, int64_t exponent) {
    if (mantissa.empty()) return {NumberEntry::Result::Ok, 0};
    const int64_t magnitude = static_cast<int64_t>(mantissa.size()) + exponent;
    if (magnitude > 40) return Overflow();
    if (magnitude < -50) return {NumberEntry::Result::Ok, 0};
    // No decimal point in what strtof sees, so the locale's decimal comma cannot interfere.
    mantissa += 'e' + std::to_string(exponent);
    const float value = std::strtof(mantissa.c_str(), nullptr);
    if (std::isinf(value)) return Overflow();
    // Too small for a normal single: read as 0.
    if (!std::isnormal(value)) return {NumberEntry::Result::Ok, 0};
    return {NumberEntry::Result::Ok, value};
  }

  std::string text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string> ReadTextEntry(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();
  line.remove_prefix(start);
  if (line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return std::string(line.substr(1));
    if (line.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(1, close - 1));
  }
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

NumberEntry ReadNumberEntry(std::string_view line) {
  std::string packed;
  for (char c : line) {
    if (c != ' ') packed.push_back(c);
  }
  return NumberScanner(std::move(packed)).Read();
}
