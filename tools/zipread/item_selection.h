#pragma once

#include <string>
#include <vector>

#include "archive/archiver.h"

namespace zipread {

// Selects the items that any of the masks matches (every item when no mask
// is given), within the attribute set and outside the exclusion mask. Each
// mask that selects no item is named on stderr, as is an exclusion mask that
// leaves out every item when no mask is given; answers how many did so.
int SelectItems(za::TZipArchive& archive, const std::vector<std::u16string>& masks,
                int32_t attributes, const std::u16string& exclude);

}  // namespace zipread
