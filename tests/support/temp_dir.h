#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace za::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  // A fresh folder in parent instead.
  explicit TempDir(const std::filesystem::path& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
// The file's bytes as text; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A path as UTF-8 text, the form the reader and zipread take (string() would
// go through the ANSI code page on Windows).
std::string Utf8Path(const std::filesystem::path& path);
// The same "/" separated, as the reader names paths in its messages.
std::string GenericUtf8Path(const std::filesystem::path& path);

}  // namespace za::test
