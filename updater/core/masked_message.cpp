#include "updater/core/masked_message.h"

namespace tervane {

std::string maskedMessage(std::string message, const std::string& secret) {
  if (secret.empty()) return message;
  for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret, at))
    message.replace(at, secret.size(), "********");
  return message;
}

}  // namespace tervane
