#pragma once

#include <string>

namespace tervane {

// An item of a release archive that did not reach the staged release.
struct ItemNotInstalled {
  std::string name;    // as stored in the archive, "/" separated
  std::string reason;  // the reader's message, or why it was passed over
};

}  // namespace tervane
