#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tervane {

// A SHA-256 taken over data handed over piece by piece.
class Sha256Digest {
 public:
  Sha256Digest();
  ~Sha256Digest();
  Sha256Digest(const Sha256Digest&) = delete;
  Sha256Digest& operator=(const Sha256Digest&) = delete;

  // Adds `size` bytes at `data`; false once the digest cannot be taken.
  bool add(const void* data, size_t size);
  // The digest of everything added, as 64 lower-case hexadecimal digits;
  // empty when it cannot be taken. Ends the digest: call it once.
  std::string finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Hands over the next piece of the data: the count put in `buffer` (at most
// `size`), 0 at the end, negative on failure.
using ReadNextPiece = std::function<int64_t(unsigned char* buffer, size_t size)>;

// The SHA-256 of everything `readNext` hands over, as 64 lower-case
// hexadecimal digits; empty when a piece cannot be read.
std::string Sha256Of(const ReadNextPiece& readNext);

// The SHA-256 of `text`, as Sha256Of gives it.
inline std::string Sha256OfText(const std::string& text) {
  size_t at = 0;
  return Sha256Of([&](unsigned char* buffer, size_t size) {
    const size_t count = std::min(size, text.size() - at);
    std::copy_n(text.data() + at, count, buffer);
    at += count;
    return static_cast<int64_t>(count);
  });
}

}  // namespace tervane
