#pragma once

// Expected screens: rows of code page 437 text from row 1, rows not given blank, trailing blanks
// not counted. Kept in the test as literals, or beside it as a UTF-8 text file (a golden screen,
// one line per row) that reads as the program's own bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "virtual_screen.h"

using ScreenRows = std::vector<std::string>;

// UTF-8 as code page 437 bytes; a character the code page lacks reads as '?'.
std::string Utf8ToCp437(std::string_view utf8);

// A golden screen file; throws when it cannot be read.
ScreenRows ReadScreenFile(const std::filesystem::path& path);

// Success when the screen shows exactly `rows` from `first_row` on, every other row blank; the
// failure lists each row that differs, expected and found.
testing::AssertionResult CompareScreen(const VirtualScreen& screen, const ScreenRows& rows,
                                       int first_row = 1);
