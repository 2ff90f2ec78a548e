#pragma once

#include <string>
#include <string_view>

namespace za {

// Why a relative item path, in backslash or slash form, would not name a
// place inside the folder it is joined to: it begins with a separator (an
// absolute or network path) or a drive letter ("C:"), or holds a zero
// character, an empty component (two separators in a row) or a ".."
// component. Empty when it is confined. A colon anywhere else is an ordinary
// character of a name here.
std::string_view UnconfinedReason(std::u16string_view relativePath);

// True when UnconfinedReason finds nothing.
bool IsConfinedPath(std::u16string_view relativePath);

// The folder part of an item's name (up to and including its last
// separator) and its file name part (the rest), as extraction makes them:
// a colon is an ordinary character of a name.
std::u16string FolderPartOf(const std::u16string& name);
std::u16string FileNamePartOf(const std::u16string& name);

}  // namespace za
