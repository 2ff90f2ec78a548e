#pragma once

#include <string>

#include "archive/format/dir_item.h"

namespace za {

class TZABaseArchiver;

// The read-only and overwrite rules of the component's options for an item
// whose target file exists: false when the existing file is to be kept. The
// overwrite question may change target.
bool MayReplaceExistingFile(TZABaseArchiver& archiver, const TDirItem& item,
                            const std::u16string& name, std::u16string& target);

}  // namespace za
