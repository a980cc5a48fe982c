#pragma once

// Reading the console fonts as the packages install them; apart from their parsing, which the
// page uses on fonts stored unpacked, without zlib.

#include <filesystem>
#include <string>

// The file's bytes, gunzipped when it is gzipped; throws std::runtime_error when unreadable.
std::string ReadMaybeGzippedFile(const std::filesystem::path& path);
