// The environment's values as they are: POSIX paths are bytes.
#include <cstdlib>

#include "updater/platform/environment.h"

namespace tervane {

std::string environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace tervane
