#pragma once

// Song files opened by name, one line or one field at a time. Each object owns its open file and
// lets go of it on every way out, a raised error included. A failing operation raises its error
// number.

#include <string>
#include <string_view>

#include "songfile/file_descriptor.h"
#include "songfile/field_reader.h"

class TextFileWriter {
 public:
  // Checks that `full_name` may be written; the song goes to a new file beside it until Close.
  explicit TextFileWriter(std::string_view full_name);
  // Without a Close the new file is removed and the old one stays as it was.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // The text's bytes unchanged, then CR LF.
  void WriteLine(std::string_view text);
  // Writes out what is buffered and puts the new file in place of the old one.
  void Close();

 private:
  void Flush();
  [[noreturn]] void Fail(int error);
  void Discard();

  std::string target_path_;
  std::string temporary_path_;  // empty once the file is in place
  FileDescriptor file_;
  std::string buffer_;
};

class TextFileReader {
 public:
  explicit TextFileReader(std::string_view full_name);
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  std::string ReadField();
  bool AtEnd() { return fields_.AtEnd(); }
  void Close();

 private:
  std::size_t Refill(char* buffer, std::size_t capacity);

  FileDescriptor file_;
  FieldReader fields_;
};
