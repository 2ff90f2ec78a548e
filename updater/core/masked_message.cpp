#include "updater/core/masked_message.h"

namespace tervane {

std::string maskedMessage(std::string message, const std::string& secret) {
  if (secret.empty()) return message;
  static const std::string kMask = "********";
  // The search goes on behind each mask, which may itself hold the secret.
  for (auto at = message.find(secret); at != std::string::npos;
       at = message.find(secret, at + kMask.size()))
    message.replace(at, secret.size(), kMask);
  return message;
}

}  // namespace tervane
