#pragma once

#include "archive/format/dir_item.h"

namespace za {

// Sets ActualMethod and EncryptionAlgorithm of an item read from the
// directory or from a local header: traditional encryption for flag bit 0,
// AES key strength and real method from the AES extra field (0x9901),
// whatever the version needed to extract says.
void RecognizeEncryption(TDirItem& item);

// True when the item's AES extra field is of vendor version 1 (AE-1), whose
// items store the content's CRC-32 as well as the authentication code.
bool AesFieldStoresCrc(const TDirItem& item);

}  // namespace za
