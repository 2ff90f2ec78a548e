// A message that holds the secret, replaced whole by a fixed text.
#include "updater/common/masked_message.h"

#include "updater/common/texts.h"

namespace tervane {

std::string maskedMessage(std::string message, const std::string& secret) {
  if (secret.empty() || message.find(secret) == std::string::npos) return message;
  return texts::kMessageWithSecret;
}

}  // namespace tervane
