#pragma once

// Song files opened by name, one line or one field at a time. Each object owns its open file and
// lets go of it on every way out, a raised error included. A failing operation raises its error
// number.

#include <optional>
#include <string>
#include <string_view>

#include "songfile/field_reader.h"
#include "songfile/file_data.h"
#include "system/file_descriptor.h"
#include "system/file_replacement.h"

class TextFileWriter {
 public:
  // Checks that `full_name` may be written and opens the way the song will go there.
  explicit TextFileWriter(std::string_view full_name);
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // The text's bytes unchanged, then CR LF; kept until Close.
  void WriteLine(std::string_view text);
  // Puts all that was written in the file. Without a Close, or when it fails, the old file stays
  // as it was.
  void Close();

 private:
  FileReplacement file_;
  std::string content_;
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

  FileDescriptor file_;
  FileData data_;
  FieldReader fields_;
};
