#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace za {

// The attribute bits that take part in the search: hidden, system, volume
// label and folder. An item with one of them is found only when the search's
// attribute set holds that bit too; every other bit is ignored.
constexpr uint32_t kSearchedAttributeBits = 0x1E;
bool PassesAttributeTest(uint32_t itemAttributes, uint32_t searchAttributes);

// The drive part of a path: "C:" or a network prefix "\\server\share".
std::u16string_view DrivePart(std::u16string_view path);

// A search mask in the form stored names have: the drive dropped unless
// keepDrive, every backslash turned into "/".
std::u16string NormaliseSearchMask(std::u16string_view mask, bool keepDrive);

// The name test of a search: the item's name (without one trailing separator)
// or its part after the last separator matches the mask, and the whole name,
// slashes and all, does not match the exclusion mask.
bool PassesNameTest(std::u16string_view itemName, std::u16string_view mask,
                    std::u16string_view excludeMask);

// The lower-cased folder part of a name or mask in backslash form, used to
// keep a search that does not recurse inside the mask's own folder.
std::u16string SearchFolderOf(std::u16string_view nameOrMask);

// Slashes turned into backslashes: the form handed to events and the OS layer.
std::u16string WithBackslashes(std::u16string_view name);

// Index just past the last backslash or colon (0 when there is none).
size_t NamePartStart(std::u16string_view path);

}  // namespace za
