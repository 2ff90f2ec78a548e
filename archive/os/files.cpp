#include "archive/os/files.h"

#include "archive/os/unicode.h"

namespace za {

std::string NativePath(const std::u16string& path) {
  std::u16string native = path;
  for (auto& unit : native)
    if (unit == u'\\') unit = u'/';
  return Utf8FromUtf16(native);
}

std::u16string NamePartOf(const std::u16string& path) {
  const size_t last = path.find_last_of(u"\\/:");
  return last == std::u16string::npos ? path : path.substr(last + 1);
}

}  // namespace za
