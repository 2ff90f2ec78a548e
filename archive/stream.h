#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/os/native_file.h"

namespace za {

// A seekable byte stream, after the framework's stream class. Positions and
// sizes are 64-bit. Read and Write move the position by what they moved.
class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes; answers how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to count bytes; answers how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Size() const = 0;
  virtual int64_t Position() const = 0;
  virtual void Seek(int64_t position) = 0;

  // Reads exactly count bytes or raises EReadError.
  void ReadBuffer(void* buffer, int64_t count);
  // Writes exactly count bytes or raises EWriteError.
  void WriteBuffer(const void* buffer, int64_t count);
};

// File modes of the archive file.
constexpr uint16_t fmCreate = 0xFFFF;                // create or truncate, read-write
constexpr uint16_t fmOpenReadWriteDenyWrite = 0x22;  // existing file, read-write
constexpr uint16_t fmOpenReadDenyNone = 0x40;        // existing file, read only

// A stream on a file. The path is UTF-8 (the OS boundary). Opening raises
// EFOpenError ("Cannot open file \"%s\". %s") or, for fmCreate, EFCreateError
// ("Cannot create file \"%s\". %s"). The file closes with the object. On
// Windows the mode's share bits decide what others may do with the file
// meanwhile; on POSIX systems nothing stops them.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& path, uint16_t mode);
  // Takes over a file already open for reading and writing, so a file just
  // created exclusively is not opened a second time.
  TFileStream(TNativeFile file, const std::string& path) : file_(file), path_(path) {}
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Size() const override;
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position; }

  TNativeFile Handle() const { return file_; }
  const std::string& Path() const { return path_; }

 private:
  TNativeFile file_ = kNoNativeFile;
  int64_t position_ = 0;
  std::string path_;
};

// A stream that takes up to limit bytes and keeps none; past the limit a
// write comes up short, as on a full disk. Reads give nothing.
class TDiscardingStream : public TStream {
 public:
  explicit TDiscardingStream(int64_t limit = INT64_MAX) : limit_(limit) {}

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override;
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position; }

 private:
  int64_t limit_;
  int64_t position_ = 0;
  int64_t size_ = 0;
};

// A stream held in memory; it grows as it is written.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position; }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace za
