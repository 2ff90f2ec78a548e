#pragma once

#include <cstdint>
#include <memory>

#include "archive/decoding/archive_block.h"
#include "archive/decoding/decode_stages.h"
#include "archive/format/dir_item.h"
#include "archive/stream.h"

namespace za {

class TInflater;

// What decoding keeps from one item to the next, so that a run of small
// items costs no allocation each: each part is made with the first item that
// needs it and released with the object.
class TDecodeBuffers {
 public:
  TDecodeBuffers();
  ~TDecodeBuffers();
  TDecodeBuffers(const TDecodeBuffers&) = delete;
  TDecodeBuffers& operator=(const TDecodeBuffers&) = delete;

  // Inflates every deflated item, restarted for each. One the inflate
  // library refused to set up is tried afresh.
  TInflater& Inflater();
  // The archive's bytes read last: the local headers, and the data of small
  // items, of the items it spans. Forgotten by whoever may change the
  // archive.
  TArchiveBlock& Block() { return block_; }
  // Frees both, as when the archive closes.
  void Release();

 private:
  std::unique_ptr<TInflater> inflater_;
  TArchiveBlock block_;
};

// Where an item's data may lie, and what becomes of data that fails.
struct TItemDecodeRules {
  // The central directory's start: no item's data reaches past it.
  int64_t dataEnd = 0;
  // Failed data is kept: output is not stopped at the item's declared size,
  // and no other password is asked for.
  bool keepFailedData = false;
};

// Decodes the item whose local header starts at archive's position into
// target, reading through the buffers' block (refilled from the header on
// when it does not hold the header and the item's first bytes): reads the
// header (nothing in it is checked but what the password
// check needs), decodes the data and checks its size, then its
// authentication code or its CRC-32. decipher is the item's, nullptr for a
// plain item; an encrypted item whose data fails is decoded again while the
// decipher gets another password. True when the item passed; false when it
// failed, was skipped or the target was cancelled. Raises neDeflate64 for
// method 9 and EReadError for a short local header.
bool DecodeItem(TStream& archive, const TDirItem& item, TItemDecipher* decipher,
                TDecodeBuffers& buffers, TDecodeTarget& target, const TItemDecodeRules& rules);

}  // namespace za
