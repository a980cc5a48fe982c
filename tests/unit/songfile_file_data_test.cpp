// A song file's bytes as the field reader takes them: holes of a sparse file and runs of NUL bytes
// stand as one NUL, and the reader sees the same fields as it would from every byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "songfile/field_reader.h"
#include "songfile/file_data.h"
#include "songfile/text_file.h"
#include "songfile_test_files.h"

namespace {

using namespace std::string_literals;

struct Outcome {
  std::vector<std::string> fields;
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

// Fields until AtEnd, as a ".bas" file is read.
template <typename Reader>
Outcome ReadAll(Reader& reader) {
  Outcome outcome;
  try {
    while (!reader.AtEnd()) outcome.fields.push_back(reader.ReadField());
  } catch (const BasicError& error) {
    outcome.error = error.number;
  }
  return outcome;
}

// Every byte as it is, in pieces of `chunk`, squeezed or not.
Outcome ReadBytesThrough(const std::string& bytes, std::size_t chunk, bool squeeze) {
  bool after_nul = false;
  std::size_t offset = 0;
  FieldReader reader(
      [&](char* buffer, std::size_t capacity) -> std::size_t {
        while (offset < bytes.size()) {
          const std::size_t count = std::min({capacity, chunk, bytes.size() - offset});
          std::memcpy(buffer, bytes.data() + offset, count);
          offset += count;
          const std::size_t kept = squeeze ? SqueezeNulRuns(buffer, count, after_nul) : count;
          if (kept > 0) return kept;
        }
        return 0;
      },
      64);
  return ReadAll(reader);
}

// Random texts of the bytes the field rule looks at, NULs in runs among them.
TEST(FileData, NulRunsReadAsEveryNul) {
  std::mt19937 random(12);
  const std::string alphabet = "\0\0\0 \",\r\n\x1a"s + "C4";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) {
      const char byte = alphabet[random() % alphabet.size()];
      bytes.append(byte == 0 ? random() % 20 + 1 : 1, byte);
    }
    const std::size_t chunk = random() % 16 + 1;
    ASSERT_EQ(ReadBytesThrough(bytes, chunk, true),
              ReadBytesThrough(bytes, bytes.size() + 1, false))
        << testing::PrintToString(bytes);
  }
}

// A file of `pieces` with a hole of a few megabytes before each, read from disk, against the
// same pieces with a NUL in place of each hole.
TEST(FileData, HolesReadAsNuls) {
  const std::vector<std::vector<std::string>> cases = {
      {"C4"},
      {""},  // a hole alone
      {"", "PLAY \"T125 \"\r\n"},
      {"PLAY \"T125 ", "C4   \"\r\n"},
      {"T125 C4   ", "D4   \r\n"},
      {"PLAY \"T125 \"\r\n", ""},  // a hole to the end
      {"  ", "  "},
      {"\"", "\"\r\n"},
      {"x\n", "\r\n"},
      {"\x1a", "C4"},
  };
  for (const auto& pieces : cases) {
    SCOPED_TRACE(testing::PrintToString(pieces));
    ScratchDirectory directory;
    constexpr off_t kHole = 4 << 20;
    const int fd = open("aukot.bas", O_WRONLY | O_CREAT, 0644);
    off_t end = 0;
    std::string with_nuls;
    for (const std::string& piece : pieces) {
      end += kHole;
      ASSERT_EQ(pwrite(fd, piece.data(), piece.size(), end), static_cast<ssize_t>(piece.size()));
      end += static_cast<off_t>(piece.size());
      with_nuls += '\0' + piece;
    }
    ASSERT_EQ(ftruncate(fd, end), 0);
    close(fd);
    TextFileReader file("aukot.bas");
    EXPECT_EQ(ReadAll(file), ReadBytesThrough(with_nuls, with_nuls.size() + 1, false));
  }
}

// Ten gigabytes of hole around two notes read as the one field the notes make.
TEST(FileData, HugeSparseFile) {
  ScratchDirectory directory;
  constexpr off_t kSize = 10LL << 30;
  const int fd = open("suuri.mus", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(pwrite(fd, "C4", 2, 0), 2);
  ASSERT_EQ(pwrite(fd, "D4\r\n", 4, kSize / 2), 4);
  ASSERT_EQ(ftruncate(fd, kSize), 0);
  close(fd);
  TextFileReader file("suuri.mus");
  EXPECT_EQ(file.ReadField(), "C4D4");
  EXPECT_FALSE(file.AtEnd());  // the hole after the line end reads as a NUL
}

}  // namespace
