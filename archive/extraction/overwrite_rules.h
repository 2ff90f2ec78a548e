#pragma once

#include <string>

#include "archive/extraction/extraction_host.h"
#include "archive/format/dir_item.h"

namespace za {

// The read-only and overwrite rules of the host's options for an item
// whose target file exists: false when the existing file is to be kept. The
// overwrite question may change target.
bool MayReplaceExistingFile(TExtractionHost& host, const TDirItem& item, const std::u16string& name,
                            std::u16string& target);

}  // namespace za
