#pragma once

#include <string_view>

namespace za {

// Matches a whole name against a mask of "*" (any run of units, separators
// included) and "?" (exactly one unit). A mask of exactly "*.*" matches
// anything. With ignoreCase, units are compared through the reader's one
// case mapping, so the result never depends on the user's locale.
bool WildcardMatch(std::u16string_view name, std::u16string_view mask, bool ignoreCase);

// The file-mask rules of the reader on top of WildcardMatch (case ignored):
// an empty mask matches nothing; "*.*" inside a mask means "*"; a mask ending
// in "." matches only names without an extension, and a name's own trailing
// "." is not part of it ("x." matches "x").
bool MatchesMask(std::u16string_view name, std::u16string_view mask);

}  // namespace za
