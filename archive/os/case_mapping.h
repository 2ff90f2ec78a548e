#pragma once

#include <string>
#include <string_view>

namespace za {

// The one case mapping of the reader: the locale-independent simple Unicode
// lower case of each UTF-16 code unit. The name index and the wildcard
// matching both use it, so "À" and "à" are the same name everywhere.
char16_t LowerCaseUnit(char16_t unit);
std::u16string LowerCase(std::u16string_view text);

}  // namespace za
