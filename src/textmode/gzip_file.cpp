/*
 * Reads a whole file through zlib in 16 KB pieces, gzipped or not, and throws when it cannot be
 * opened or read.
 */
#include "textmode/gzip_file.h"

#include <zlib.h>

#include <stdexcept>

std::string ReadMaybeGzippedFile(const std::filesystem::path& path) {
  // gzread passes a file that is not gzipped through unchanged.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("console font: cannot open " + path.string());
  std::string data;
  char buffer[16384];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  // gzread gives 0 at the end and a negative number on an error; the outcome is kept so that the
  // file is closed before the throw.
  const bool failed = n < 0;
  gzclose(file);
  if (failed) throw std::runtime_error("console font: cannot read " + path.string());
  return data;
}
