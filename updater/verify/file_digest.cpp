// The SHA-256 of a stream read piece by piece.
#include "updater/verify/file_digest.h"

#include <vector>

namespace tervane {
namespace {

constexpr size_t kPiece = 1 << 20;

}  // namespace

std::string Sha256Of(const ReadNextPiece& readNext) {
  Sha256Digest digest;
  std::vector<unsigned char> piece(kPiece);
  for (;;) {
    const int64_t n = readNext(piece.data(), piece.size());
    if (n < 0) return {};
    if (n == 0) break;
    if (!digest.add(piece.data(), static_cast<size_t>(n))) return {};
  }
  return digest.finish();
}

}  // namespace tervane
