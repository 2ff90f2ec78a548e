#pragma once

#include <filesystem>
#include <string>

#include "updater/platform/native_paths.h"

namespace tervane {

// The folder part of `path`, up to and including its last separator.
std::string folderOf(const std::string& path);

// The part of `path` after its last separator.
std::string fileNameOf(const std::string& path);

// `text` with the letters a to z upper-cased and nothing else changed, as
// process names are compared.
std::string upperCaseAscii(std::string text);

// `folder` without separators at its end (a lone root separator stays).
std::string withoutTrailingSeparator(std::string folder);

// `folder` with exactly one separator at its end.
std::string withTrailingSeparator(std::string folder);

// The path that the UTF-8 `text` names, whatever the system's code page
// (a std::string would go through the ANSI code page on Windows).
std::filesystem::path pathFromUtf8(const std::string& text);

// `path` as UTF-8.
std::string utf8Of(const std::filesystem::path& path);

}  // namespace tervane
