#include "updater/core/installed_release.h"

#include <fstream>

namespace tervane {
namespace {

// Far more than any `versione`; a larger file is not a record.
constexpr std::streamsize kLargestRecord = 256;

}  // namespace

std::string installedReleaseText(const std::string& release) { return release + "\n"; }

std::string readInstalledRelease(const std::string& installation) {
  std::ifstream in(installation + kInstalledReleaseFile, std::ios::binary);
  if (!in) return {};
  std::string text(kLargestRecord + 1, '\0');
  in.read(text.data(), kLargestRecord + 1);
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad() || text.size() > kLargestRecord || text.empty() || text.back() != '\n') return {};
  text.pop_back();
  return text;
}

}  // namespace tervane
