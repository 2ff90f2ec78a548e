#pragma once

#include "archive/format/dir_item.h"

namespace za {

// Sets ActualMethod and EncryptionAlgorithm of an item read from the
// directory or from a local header: traditional encryption for flag bit 0,
// AES key strength and real method from the AES extra field (0x9901). Items
// whose version needed is 0x4114 or more are left to traditional decoding.
void RecognizeEncryption(TDirItem& item);

}  // namespace za
