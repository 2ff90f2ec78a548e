// SHA-256 with libgcrypt.
#include <gcrypt.h>

#include <cstdio>
#include <memory>

#include "updater/verify/file_digest.h"
#include "updater/verify/gcrypt_library.h"

namespace tervane {
namespace {

// Lets the unique_ptr close the libgcrypt handle when the digest is reset or destroyed.
struct DigestCloser {
  void operator()(gcry_md_hd_t handle) const { gcry_md_close(handle); }
};

}  // namespace

struct Sha256Digest::State {
  std::unique_ptr<gcry_md_handle, DigestCloser> handle;
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
  gcry_md_hd_t opened = nullptr;
  // GcryptReady runs first so that the library is initialised before the open. On failure the
  // handle stays null, and add and finish then fail.
  if (GcryptReady() && gcry_md_open(&opened, GCRY_MD_SHA256, 0) == 0) state_->handle.reset(opened);
}

Sha256Digest::~Sha256Digest() = default;

bool Sha256Digest::add(const void* data, size_t size) {
  if (!state_->handle) return false;
  // gcry_md_write reports nothing, so once the handle is open, add always answers true.
  gcry_md_write(state_->handle.get(), data, size);
  return true;
}

std::string Sha256Digest::finish() {
  if (!state_->handle) return {};
  // The digest that gcry_md_read returns belongs to the handle, so it is formatted before the
  // reset below.
  const unsigned char* value = gcry_md_read(state_->handle.get(), GCRY_MD_SHA256);
  std::string hex;
  if (value != nullptr) {
    char two[3];
    // SHA-256 gives 32 bytes, i.e. 64 hexadecimal digits. Each "%02x" writes two digits and a
    // terminator into `two`.
    for (unsigned int i = 0; i < gcry_md_get_algo_dlen(GCRY_MD_SHA256); ++i) {
      std::snprintf(two, sizeof two, "%02x", value[i]);
      hex += two;
    }
  }
  // Closing the handle makes a second finish return empty.
  state_->handle.reset();
  return hex;
}

}  // namespace tervane
