// Path pieces: folder and file name, trailing separators, UTF-8 paths, ASCII upper case.
#include "updater/platform/paths.h"

namespace tervane {

std::string folderOf(const std::string& path) {
  // Only kPathSeparator counts as a separator here, in both folderOf and fileNameOf.
  const auto last = path.find_last_of(kPathSeparator);
  // The folder keeps its separator. With '/' as separator, "a/b/c.txt" gives "a/b/", and a path
  // without any separator has an empty folder.
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string fileNameOf(const std::string& path) {
  const auto last = path.find_last_of(kPathSeparator);
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string withoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
  return folder;
}

std::string withTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
  // After trimming, a lone root separator stays as it is and an empty folder becomes just the
  // separator.
  if (folder.empty() || folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

std::filesystem::path pathFromUtf8(const std::string& text) {
  // Building from a u8string makes the bytes be read as UTF-8 rather than through the narrow code
  // page.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string upperCaseAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace tervane
