/*
 * Sends exported bytes to a file or, for the path "-", to standard output. The constructor opens
 * and begins, Write calls follow, Commit ends; a nonzero error code is thrown as
 * std::system_error.
 */
#include "sound/export_file.h"

#include <unistd.h>

#include <system_error>

namespace {

void Check(int error, const char* what) {
  if (error != 0) throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

ExportFile::ExportFile(const std::string& path, uint64_t size_bytes) {
  if (path == "-") {
    file_.UseStream(STDOUT_FILENO);
  } else {
    Check(file_.Open(path, {.streams = true, .keep_old = false}), "cannot create");
  }
  Check(file_.Begin(size_bytes), "cannot write");
}

void ExportFile::Write(std::string_view bytes) {
  Check(file_.Write(bytes), "cannot write");
}

void ExportFile::Commit() {
  Check(file_.Commit(), "cannot write");
}
