// SHA-256 with OpenSSL.
#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "updater/verify/file_digest.h"

namespace tervane {
namespace {

struct DigestDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

struct Sha256Digest::State {
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx;
  // Once any step fails, `sound` stays false; add then answers false and finish answers empty.
  bool sound = false;
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
  state_->ctx.reset(EVP_MD_CTX_new());
  // Either a null context from EVP_MD_CTX_new or a failed init leaves the digest unusable from the
  // start.
  state_->sound = state_->ctx && EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) == 1;
}

Sha256Digest::~Sha256Digest() = default;

bool Sha256Digest::add(const void* data, size_t size) {
  if (state_->sound && EVP_DigestUpdate(state_->ctx.get(), data, size) != 1) state_->sound = false;
  return state_->sound;
}

std::string Sha256Digest::finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // On success `length` is 32 for SHA-256. `sound` is cleared afterwards, so a second finish
  // returns empty instead of finalising again.
  if (!state_->sound || EVP_DigestFinal_ex(state_->ctx.get(), digest, &length) != 1) return {};
  state_->sound = false;
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

}  // namespace tervane
