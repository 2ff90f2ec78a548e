// The environment's values in UTF-16, not through the ANSI code page.
#include <cstdlib>

#include "updater/platform/environment.h"
#include "updater/platform/wide_text.h"

namespace tervane {

std::string environmentVariable(const char* name) {
  const wchar_t* value = _wgetenv(wideFromUtf8(name).c_str());
  return value != nullptr ? utf8FromWide(value) : "";
}

}  // namespace tervane
