#pragma once

// Steps through the real program's screens that many end-to-end tests and benchmarks take.

#include <gtest/gtest.h>

#include <string>

#include "terminal_session.h"

// What follows the number of cells left on the editor's count line.
inline const std::string kCountSuffix = " nuottia j\x84ljell\x84";

// From the main menu into the editor: its new song drawn, 599 cells left.
testing::AssertionResult StartEditor(TerminalSession& session);
