#pragma once

#include <exception>
#include <string>

namespace tervane {

// What a user reads when `error` ends a step of the updater: one Italian
// sentence saying what happened and what to do, then the error's own text
// as the detail. A detail that holds `secret` is not shown.
std::string explainedError(const std::exception& error, const std::string& secret = {});

}  // namespace tervane
