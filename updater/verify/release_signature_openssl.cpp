// The manifest's Ed25519 signature verified with OpenSSL.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "updater/common/texts.h"
#include "updater/verify/release_signature.h"
#include "updater/verify/signature_input.h"

namespace tervane {
namespace {

// The deleters let unique_ptr free each OpenSSL object on every return path, early refusals
// included.
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

Status VerifySignature(const std::string& message, const std::string& signature,
                       const std::string& publicKeyPem) {
  // The PEM text is read through a memory BIO; if the BIO cannot be made, parsing is skipped and
  // the key refusal below answers.
  std::unique_ptr<BIO, BioDeleter> bio(
      BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())));
  std::unique_ptr<EVP_PKEY, KeyDeleter> key(
      bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  // A PEM that does not parse, or a key of any other type, is refused before the signature is
  // looked at.
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
    return refused(texts::kPublicKeyNotEd25519);
  if (Status fits = SignatureInputFits(message, signature); !fits) return fits;
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx(EVP_MD_CTX_new());
  // Ed25519 takes no digest, so the digest argument is null and the whole message goes to one
  // EVP_DigestVerify call; any result other than 1, mismatch or error, is refused alike.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
    return refused(texts::kSignatureMismatch);
  // An empty Status is success.
  return {};
}

}  // namespace tervane
