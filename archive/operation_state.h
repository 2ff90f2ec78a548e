#pragma once

#include <cstdint>
#include <string>

#include "archive/decoding/decode.h"
#include "archive/os/folder_below.h"

namespace za {

// The state of the component's operation under way, or of the last one: the
// item loop's counts and flags, the folder extraction wrote into last, and
// what decoding keeps from item to item. The component alone holds it; the
// stages it calls are handed the parts they use.
struct TOperationState {
  int32_t SelectedCount = 0;
  int32_t ProcessedCount = 0;
  bool Cancelled = false;
  bool ItemSkipped = false;  // the password request chose to skip the item
  int32_t WrittenCount = 0;  // files and folders the last extraction wrote
  // The item whose turn it is, or was last, in the item loop.
  int32_t CurrentItemIndex = -1;
  // The system's reason (an errno value) why the item's file could not be
  // made or given its name; 0 when it was, or failed otherwise.
  int OutputFileRefusal = 0;
  std::u16string WorkingFolder;  // read once, when first needed
  std::string LastFolderMade;    // native; known to exist unless creating in it fails
  TFolderBelow LastFolder;       // LastFolderMade, open, reached without following links
  TDecodeBuffers DecodeBuffers;  // released when the archive closes
  // True while the item loop runs: items decoded one after another share
  // the block of the archive read last (DecodeBuffers), which is forgotten
  // when the loop starts and ends. A lone item is decoded from a fresh read,
  // as the archive may have changed since the last call.
  bool ItemLoopRunning = false;

  // Starts the item loop afresh; the working folder and the buffers stay.
  void BeginItemLoop() {
    SelectedCount = 0;
    ProcessedCount = 0;
    WrittenCount = 0;
    Cancelled = false;
    ForgetLastFolder();
  }
  void ForgetLastFolder() {
    LastFolderMade.clear();
    LastFolder = TFolderBelow();
  }
};

}  // namespace za
