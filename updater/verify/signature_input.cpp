// The signature's length and the signed text's size checked before any verification.
#include "updater/verify/signature_input.h"

#include "updater/verify/release_signature.h"

namespace tervane {
namespace {

constexpr size_t kEd25519SignatureLength = 64;

}  // namespace

bool SignatureInputFits(const std::string& message, const std::string& signature,
                        std::string& reason) {
  if (signature.size() != kEd25519SignatureLength) {
    reason = "the signature is missing or malformed";
    return false;
  }
  if (message.size() > kLargestSignedMessage) {
    reason = "the signed text is longer than any manifest";
    return false;
  }
  return true;
}

}  // namespace tervane
