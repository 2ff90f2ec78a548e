// An error explained to the user: a sentence for its kind, then its detail, the secret masked.
#include "updater/common/error_explanation.h"

#include <system_error>

#include "archive/errors.h"
#include "updater/app/settings.h"
#include "updater/common/masked_message.h"
#include "updater/common/texts.h"
#include "updater/flow/database_error.h"

namespace tervane {
namespace {

const char* sentenceFor(const std::exception& error) {
  if (dynamic_cast<const DatabaseError*>(&error)) return texts::kDatabaseFailed;
  if (dynamic_cast<const SettingsError*>(&error)) return texts::kSettingsUnusable;
  if (dynamic_cast<const za::Exception*>(&error)) return texts::kArchiveFailed;
  if (dynamic_cast<const std::system_error*>(&error)) return texts::kFileOperationFailed;
  return texts::kUnexpectedError;
}

}  // namespace

std::string explainedError(const std::exception& error, const std::string& secret) {
  return std::string(sentenceFor(error)) + "\n" + texts::kDetail +
         maskedMessage(error.what(), secret);
}

}  // namespace tervane
