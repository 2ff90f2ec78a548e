/*
 * Hands out an item's packed range chunk by chunk. Without read-ahead, Fill reads each chunk into
 * slot 0 on the calling thread. With read-ahead, a reader thread fills the two slots in turn. Each
 * slot's filled flag, guarded by mutex_ and signalled on changed_, passes the buffer between the
 * threads: the reader waits for a slot the caller has released, and Next releases the previous
 * chunk's slot and waits for the current one. handedOut_ tracks the stream position as if read in
 * order, for the destructor to restore.
 */
#include "archive/decoding/packed_chunks.h"

#include <algorithm>
#include <system_error>

namespace za {

TPackedChunks::TPackedChunks(TStream& source, int64_t packedSize, TChunkDecipher* decipher,
                             size_t headerRoom, bool mayReadAhead, std::optional<TCrc32> crcStart)
    : source_(source),
      decipher_(decipher),
      headerRoom_(headerRoom),
      start_(source.Position()),
      packedSize_(std::max<int64_t>(packedSize, 0)),
      remaining_(packedSize_) {
  // No bigger than the range needs, and never cleared, as small items are many.
  const auto largestChunk = static_cast<size_t>(std::min(kDecodeChunkSize, packedSize_));
  const bool ahead = mayReadAhead && packedSize_ > kDecodeChunkSize;
  for (TSlot& slot : slots_) {
    // Example: a 300-byte item with 2 bytes of header room gets one 302-byte buffer.
    slot.buffer = std::make_unique_for_overwrite<uint8_t[]>(headerRoom_ + largestChunk);
    if (!ahead) break;
  }
  if (!ahead) return;
  // Set only when reading ahead, so crcAfter stays empty for chunks read in Next.
  crc_ = crcStart;
  try {
    reader_ = std::thread([this] {
      ReadAhead();
      {
        std::lock_guard lock(mutex_);
        // Set under the lock so a Next waiting on a slot the reader will never fill wakes up.
        readerDone_ = true;
      }
      changed_.notify_all();
    });
  } catch (const std::system_error&) {
    // Every chunk is then read in Next, without a checksum.
  }
}

TPackedChunks::~TPackedChunks() {
  if (!reader_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // Wakes a reader waiting for a free slot so join cannot hang. The seek then undoes any chunk
    // read ahead and not taken.
    stop_ = true;
  }
  changed_.notify_all();
  reader_.join();
  source_.Seek(start_ + handedOut_);
}

void TPackedChunks::Fill(TSlot& slot, int64_t length) {
  slot.length = length;
  slot.got = 0;
  slot.error = nullptr;
  slot.crcAfter.reset();
  uint8_t* data = slot.buffer.get() + headerRoom_;
  try {
    // Deciphered only when read whole. An exception is kept in the slot to cross threads and is
    // raised by Next.
    slot.got = source_.Read(data, length);
    if (slot.got == length && decipher_ != nullptr)
      decipher_->DecryptChunk(data, static_cast<size_t>(length));
  } catch (...) {
    slot.error = std::current_exception();
  }
}

void TPackedChunks::ReadAhead() {
  int64_t offset = 0;
  for (uint64_t n = 0; offset < packedSize_; ++n) {
    // n counts chunks, so slots alternate 0, 1, 0, … as in Next.
    TSlot& slot = slots_[n % 2];
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !slot.filled; });
      if (stop_) return;
    }
    const int64_t length = std::min(kDecodeChunkSize, packedSize_ - offset);
    Fill(slot, length);
    // After a short read or an error, the slot is still marked filled for the caller to see, and
    // then reading stops.
    const bool goOn = slot.got == length && !slot.error;
    if (goOn && crc_) {
      crc_->Update(slot.buffer.get() + headerRoom_, static_cast<size_t>(length));
      // A snapshot per chunk, taken over the deciphered bytes, so the caller gets the checksum up
      // to this chunk's end.
      slot.crcAfter = *crc_;
    }
    {
      std::lock_guard lock(mutex_);
      slot.filled = true;
    }
    changed_.notify_all();
    if (!goOn) return;
    offset += length;
  }
}

bool TPackedChunks::Next(TChunk& chunk) {
  // Example: 2.5 MiB gives chunks of 1 MiB, 1 MiB and 0.5 MiB. Remaining drops even for a chunk
  // that fails.
  const int64_t wanted = std::min(kDecodeChunkSize, remaining_);
  remaining_ -= wanted;
  TSlot* slot = &slots_[0];
  if (!reader_.joinable()) {
    Fill(*slot, wanted);
  } else {
    // chunksHandedOut_ picks the same slot the reader used for this chunk.
    slot = &slots_[chunksHandedOut_ % 2];
    std::unique_lock lock(mutex_);
    // The chunk before this one is done with: its slot can take the next.
    if (chunksHandedOut_ > 0) slots_[(chunksHandedOut_ - 1) % 2].filled = false;
    changed_.notify_all();
    changed_.wait(lock, [&] { return slot->filled || readerDone_; });
    // Asked for more after a chunk that failed: there is nothing more.
    if (!slot->filled) return false;
  }
  ++chunksHandedOut_;
  // Adds the bytes actually read, so the destructor's seek matches a short read. This is counted
  // before rethrowing.
  handedOut_ += slot->got;
  if (slot->error) std::rethrow_exception(slot->error);
  chunk.data = slot->buffer.get() + headerRoom_;
  chunk.length = wanted;
  chunk.crcAfter = slot->crcAfter;
  return slot->got == wanted;
}

}  // namespace za
