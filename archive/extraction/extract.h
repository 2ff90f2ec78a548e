#pragma once

#include <cstdint>
#include <string>

#include "archive/extraction/extraction_host.h"
#include "archive/operation_state.h"

namespace za {

// The folder items are extracted below: baseDir, or the working folder when
// it is empty (read into workingFolder the first time), ending with a
// separator.
std::u16string ExtractionTargetFolder(const std::u16string& baseDir, std::u16string& workingFolder);

// Writes item index of the host's open archive to fileName below
// targetFolder: the extract event may rename it, the overwrite rules decide
// about an existing file, and the decoded item replaces the target only when
// it has passed its checks. Counts a file or folder written in the
// operation's WrittenCount. Raises neCreateOutputFile (the system's reason
// in OutputFileRefusal when there is one), neCreateOutputDirectory, and what
// the host's decoding raises.
void ExtractItemToFile(TExtractionHost& host, TOperationState& operation, int32_t index,
                       const std::u16string& fileName, const std::u16string& targetFolder);

}  // namespace za
