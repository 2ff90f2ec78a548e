#pragma once

#include <cstdint>
#include <string>

#include "archive/format/dir_item.h"

namespace zipread {

// Why an item cannot be decoded or written, in plain words: the front end's
// wording around the reader's messages, which stay as they are.

// True when the item is enciphered with strong encryption (its flag or its
// extra field), which the reader cannot decipher.
bool UsesStrongEncryption(const za::TDirItem& item);

// "bzip2 compression (method 12) is not supported", or the like for any
// method that is neither stored nor deflated.
std::string UnsupportedMethodCause(uint16_t method);

// Why an item's data did not pass: a method or an encryption the reader
// cannot decode, or data that fails its checks.
std::string DataFailureCause(const za::TDirItem& item);

// Why writing failed, from the system's error number: a full disk, a file
// size limit, ...
std::string WriteFailureCause(int error);

}  // namespace zipread
