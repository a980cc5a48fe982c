#pragma once

#include <string>

// The directory part of a path: "." for a bare name, "/" for a name in the root.
std::string ParentDirectory(const std::string& path);
