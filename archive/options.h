#pragma once

#include <cstdint>

#include "archive/types.h"

namespace za {

// The component's options object. Only some of them act on reading; the
// others are stored for writing, which this reader does not do.
struct TZAOptions {
  bool Recurse = true;                           // searches see items in every folder
  TZAStorePathMode StorePath = spRelativePath;   // spFullPathWithDrive keeps a mask's drive
  TZAFileShareMode ShareMode = smShareDenyNone;  // writing only
  TZAOverwriteMode OverwriteMode = omAlways;     // existing targets during extraction
  bool CreateDirs = true;                        // extraction recreates stored folders
  bool ReplaceReadOnly = true;                   // extraction may replace read-only files
  bool SetAttributes = true;                     // extraction applies stored attributes
  int32_t SearchAttr = kDefaultSearchAttr;       // attribute set of mask-list operations
  bool FlushBuffers = true;                      // flush new files on removable drives
  bool OEMFileNames = true;                      // header names are in the OEM code page
};

// Multi-volume settings: stored, never acted on.
class TZASpanningOptions {
 public:
  // The smallest custom volume size; smaller values are raised to it.
  static constexpr int64_t kMinimumVolumeSize = 65536;

  bool AdvancedNaming = false;
  int64_t FirstVolumeSize = 0;
  TZAVolumeSize VolumeSize = vsAutoDetect;

  int64_t CustomVolumeSize() const { return customVolumeSize_; }
  void SetCustomVolumeSize(int64_t value) {
    customVolumeSize_ = value < kMinimumVolumeSize ? kMinimumVolumeSize : value;
  }

 private:
  int64_t customVolumeSize_ = 0;
};

}  // namespace za
