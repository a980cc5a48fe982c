#pragma once

// The new file written before it takes the old one's place. It gets a random name in the
// directory of the file it replaces, so nobody can take its name beforehand, and it is readable
// by its owner alone until it is given its final mode. Until it is put in place or removed, a
// signal that ends the program can remove it (RemovePendingTemporaryFile).

#include <string>

#include "system/file_descriptor.h"

// Removes the new file of a replacement still in progress, if there is one. Async-signal-safe: it
// only unlinks a name prepared beforehand, so a handler of a signal that ends the program may
// call it. It removes nothing once the file has been put in place or removed.
void RemovePendingTemporaryFile();

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { Remove(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates the file in `directory`; 0, or the errno of the failure.
  int Create(const std::string& directory);
  int Fd() const { return file_.Get(); }
  // Closes the descriptor; 0, or close's errno. The file stays until MoveTo or Remove.
  int CloseFile() { return file_.Close(); }
  // Renames the file to `target`, replacing what is there; 0, or rename's errno, after which the
  // file is removed.
  int MoveTo(const std::string& target);
  void Remove();

 private:
  FileDescriptor file_;
  std::string path_;
  bool registered_ = false;  // whether a signal would remove it
};
