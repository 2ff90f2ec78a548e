#pragma once

#include "archive/dir_item.h"

namespace za {

// Items whose version needed to extract is this or more never use AES.
constexpr uint16_t kAesVersionLimit = 0x4114;
constexpr uint16_t kAesExtraFieldID = 0x9901;

// Works out how an item read from the directory is enciphered: ActualMethod
// is the stored method; flag bit 0 makes it traditional; an AES extra field
// (read only below the version limit) gives the key strength 1 to 3 as the
// algorithm and its compression method as ActualMethod, whether or not the
// item is flagged as encrypted. A field shorter than 7 bytes is ignored.
void RecognizeEncryption(TDirItem& item);

}  // namespace za
