#pragma once

#include <filesystem>
#include <string>

namespace za::test {

// Folders nested deeper than the longest path the system takes, reached one
// component at a time from a descriptor of the folder above.

// The bytes of the file at relative ("/" separated) below root as text;
// empty when it cannot be read.
std::string ReadFileBelow(const std::filesystem::path& root, const std::string& relative);

// Removes root and everything below it, however deep; false when something
// is left.
bool RemoveDeepTree(const std::filesystem::path& root);

}  // namespace za::test
