// The SHA-256 of a stream read piece by piece, with libgcrypt.
#include <gcrypt.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "updater/verify/file_digest.h"
#include "updater/verify/gcrypt_library.h"

namespace tervane {
namespace {

constexpr size_t kPiece = 1 << 20;

struct DigestCloser {
  void operator()(gcry_md_hd_t handle) const { gcry_md_close(handle); }
};

}  // namespace

std::string Sha256Of(const ReadNextPiece& readNext) {
  gcry_md_hd_t opened = nullptr;
  if (!GcryptReady() || gcry_md_open(&opened, GCRY_MD_SHA256, 0) != 0) return {};
  std::unique_ptr<gcry_md_handle, DigestCloser> digest(opened);
  std::vector<unsigned char> piece(kPiece);
  for (;;) {
    const int64_t n = readNext(piece.data(), piece.size());
    if (n < 0) return {};
    if (n == 0) break;
    gcry_md_write(digest.get(), piece.data(), static_cast<size_t>(n));
  }
  const unsigned char* value = gcry_md_read(digest.get(), GCRY_MD_SHA256);
  if (value == nullptr) return {};
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < gcry_md_get_algo_dlen(GCRY_MD_SHA256); ++i) {
    std::snprintf(two, sizeof two, "%02x", value[i]);
    hex += two;
  }
  return hex;
}

}  // namespace tervane
