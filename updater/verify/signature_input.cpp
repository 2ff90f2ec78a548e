// The signature's length and the signed text's size checked before any verification.
#include "updater/verify/signature_input.h"

#include "updater/common/texts.h"
#include "updater/verify/release_signature.h"

namespace tervane {
namespace {

constexpr size_t kEd25519SignatureLength = 64;

}  // namespace

Status SignatureInputFits(const std::string& message, const std::string& signature) {
  if (signature.size() != kEd25519SignatureLength) return refused(texts::kSignatureMalformed);
  if (message.size() > kLargestSignedMessage) return refused(texts::kSignedTextTooLong);
  return {};
}

}  // namespace tervane
