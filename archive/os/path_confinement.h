#pragma once

#include <string>

#include "archive/confined_path.h"

namespace za {

// The folder part of an item's name (up to and including its last
// separator) and its file name part (the rest), as extraction makes them:
// a colon is an ordinary character of a name.
std::u16string FolderPartOf(const std::u16string& name);
std::u16string FileNamePartOf(const std::u16string& name);

}  // namespace za
