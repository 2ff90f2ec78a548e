// The manifest's Ed25519 signature verified with libgcrypt.
#include <gcrypt.h>

#include <array>

#include "updater/common/texts.h"
#include "updater/verify/ed25519_public_key.h"
#include "updater/verify/gcrypt_library.h"
#include "updater/verify/release_signature.h"
#include "updater/verify/signature_input.h"

namespace tervane {
namespace {

constexpr int kHalfSignature = 32;  // R, then S

}  // namespace

// Refusals come in a fixed order: a key that is not Ed25519 first, then the signature's length or
// the message's size, then a signature that does not verify.
Status VerifySignature(const std::string& message, const std::string& signature,
                       const std::string& publicKeyPem) {
  std::array<unsigned char, kEd25519KeyLength> raw;
  if (!Ed25519KeyFromPem(publicKeyPem, raw)) return refused(texts::kPublicKeyNotEd25519);
  // This check comes before the S-expressions are built: it guarantees 64 signature bytes, so
  // reading R and S stays inside the string, and a message small enough for the int length that %b
  // takes.
  if (Status fits = SignatureInputFits(message, signature); !fits) return fits;
  // Pure Ed25519: the message itself is signed, hashed with SHA-512 inside.
  gcry_sexp_t key = nullptr, signed_ = nullptr, data = nullptr;
  // Each step runs only if every earlier one succeeded, so a failure leaves the later handles null
  // and unbuilt.
  const bool verified =
      GcryptReady() &&
      gcry_sexp_build(&key, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                      static_cast<int>(raw.size()), raw.data()) == 0 &&
      gcry_sexp_build(&signed_, nullptr, "(sig-val (eddsa (r %b) (s %b)))", kHalfSignature,
                      signature.data(), kHalfSignature, signature.data() + kHalfSignature) == 0 &&
      gcry_sexp_build(&data, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                      static_cast<int>(message.size()), message.data()) == 0 &&
      gcry_pk_verify(signed_, data, key) == 0;
  // All three handles are released on every path, including when a step failed after building only
  // some of them.
  gcry_sexp_release(key);
  gcry_sexp_release(signed_);
  gcry_sexp_release(data);
  // A library that is not ready, a build error and a real mismatch all give the same refusal.
  if (!verified) return refused(texts::kSignatureMismatch);
  return {};
}

}  // namespace tervane
