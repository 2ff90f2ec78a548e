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

// True when the options replace every existing file without looking at it:
// no question, no age compared and no read-only file kept.
bool ReplacesEveryFile(const TZAOptions& options);

}  // namespace za
