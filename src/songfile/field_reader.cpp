#include "songfile/field_reader.h"

#include <utility>

#include "text/basic_error.h"

namespace {

constexpr int kEndOfFileMark = 26;
constexpr int kQuote = '"';
constexpr int kComma = ',';
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;

// Leading blanks, tabs and line feeds go; a quote then starts the value and a second one ends it;
// otherwise trailing blanks go.
std::string ValueOf(const std::string& raw) {
  const std::size_t first = raw.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  if (raw[first] == kQuote) {
    const std::size_t closing = raw.find(kQuote, first + 1);
    return raw.substr(first + 1,
                      closing == std::string::npos ? std::string::npos : closing - first - 1);
  }
  const std::size_t last = raw.find_last_not_of(' ');
  return raw.substr(first, last - first + 1);
}

}  // namespace

FieldReader::FieldReader(ByteRefill refill, std::size_t buffer_bytes)
    : refill_(std::move(refill)), buffer_(buffer_bytes) {}

int FieldReader::Peek() {
  if (ended_) return kEnd;
  if (position_ == filled_) {
    filled_ = refill_(buffer_.data(), buffer_.size());
    position_ = 0;
    if (filled_ == 0) {
      ended_ = true;
      return kEnd;
    }
  }
  const int byte = static_cast<unsigned char>(buffer_[position_]);
  if (byte == kEndOfFileMark) {
    // Nothing after the mark is ever read.
    ended_ = true;
    return kEnd;
  }
  return byte;
}

void FieldReader::SkipBlanks() {
  while (Peek() == ' ') Take();
}

void FieldReader::Keep(std::string& text, char byte) {
  if (text.size() == kMaxFieldLength) RaiseError(kIllegalFunctionCall);
  text.push_back(byte);
}

std::string FieldReader::ReadField() {
  SkipBlanks();
  const int first = Peek();
  if (first == kEnd) RaiseError(kInputPastEnd);
  return first == kQuote ? ReadQuoted() : ValueOf(ReadUnquoted());
}

// Everything up to the closing quote belongs to the field, line ends included.
std::string FieldReader::ReadQuoted() {
  Take();
  std::string value;
  for (int byte = Peek(); byte != kEnd; byte = Peek()) {
    Take();
    if (byte == kQuote) break;
    if (byte != 0) Keep(value, static_cast<char>(byte));
  }
  SkipBlanks();
  if (Peek() == kComma) {
    Take();
  } else if (Peek() == kCarriageReturn) {
    Take();
    if (Peek() == kLineFeed) Take();
  }
  return value;
}

// A line feed does not end an unquoted field: it is dropped, and so is a 13 right after it.
std::string FieldReader::ReadUnquoted() {
  std::string raw;
  bool after_line_feed = false;
  for (int byte = Peek(); byte != kEnd; byte = Peek()) {
    Take();
    if (byte == kComma) break;
    if (byte == kCarriageReturn) {
      if (after_line_feed) {
        after_line_feed = false;
        continue;
      }
      if (Peek() == kLineFeed) Take();
      break;
    }
    after_line_feed = byte == kLineFeed;
    if (byte != kLineFeed && byte != 0) Keep(raw, static_cast<char>(byte));
  }
  return raw;
}
