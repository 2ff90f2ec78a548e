#pragma once

#include <string_view>

namespace za {

// True when a relative item path, in backslash or slash form, names a place
// inside the folder it is joined to: it is not absolute (no leading
// separator, no drive, no network prefix), holds no colon, no empty
// component (two separators in a row) and no ".." component.
bool IsConfinedPath(std::u16string_view relativePath);

}  // namespace za
