#pragma once

// Song files opened by name, one line or one field at a time. Each object owns its open file and
// lets go of it on every way out, a raised error included. A failing operation raises its error
// number.

#include <string>
#include <string_view>

#include "songfile/field_reader.h"
#include "songfile/file_descriptor.h"

class TextFileWriter {
 public:
  // Checks that `full_name` may be written; the song goes to a new file beside it until Close.
  explicit TextFileWriter(std::string_view full_name);
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // The text's bytes unchanged, then CR LF.
  void WriteLine(std::string_view text);
  // Writes out what is buffered and puts the new file in place of the old one.
  void Close();

 private:
  // The new file, removed on every way out unless it was put in place; without a Close the old
  // file stays as it was.
  struct PendingFile {
    PendingFile() = default;
    ~PendingFile() { Remove(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    void Remove();
    std::string path;
  };

  void CreatePendingFile(const std::string& directory);
  void Flush();
  [[noreturn]] void Fail(int error);

  std::string target_path_;
  PendingFile pending_;
  FileDescriptor file_;
  std::string buffer_;
};

// A path of the host taken as it stands, without the rules for typed names: a name given on the
// command line.
struct HostFilePath {
  std::string path;
};

class TextFileReader {
 public:
  explicit TextFileReader(std::string_view full_name);
  explicit TextFileReader(const HostFilePath& host_path);
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  std::string ReadField();
  bool AtEnd() { return fields_.AtEnd(); }
  void Close();

 private:
  void Open(const std::string& path);
  std::size_t Refill(char* buffer, std::size_t capacity);

  FileDescriptor file_;
  FieldReader fields_;
};
