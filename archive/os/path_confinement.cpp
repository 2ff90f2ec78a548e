#include "archive/os/path_confinement.h"

#include "archive/selection/item_filter.h"

namespace za {
namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

char16_t AsciiLower(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Windows opens the device, not a file, for these names whatever follows
// the first dot: "nul.txt" and "Com1.tar.gz" are devices too. The
// superscript digits count as digits for the ports.
bool IsDeviceName(std::u16string_view component) {
  std::u16string_view stem = component.substr(0, component.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  for (const std::u16string_view device : {u"con", u"prn", u"aux", u"nul"})
    if (EqualsIgnoringAsciiCase(stem, device)) return true;
  if (stem.size() != 4) return false;
  const std::u16string_view port = stem.substr(0, 3);
  if (!EqualsIgnoringAsciiCase(port, u"com") && !EqualsIgnoringAsciiCase(port, u"lpt"))
    return false;
  const char16_t digit = stem[3];
  return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
         digit == u'\u00B3';
}

// Windows' own rules for one component of a path.
std::string_view WindowsComponentReason(std::u16string_view component) {
  if (component.empty() || component == u".") return {};
  if (IsDeviceName(component)) return "its name holds a reserved device name";
  // Windows drops trailing dots and spaces, so "a." would be "a" and ".. "
  // would be "..".
  if (component.back() == u'.' || component.back() == u' ')
    return "its name holds a name ending in a dot or a space";
  if (component.find(u':') != std::u16string_view::npos)
    return "its name holds a colon, which names an alternate data stream";
  return {};
}

}  // namespace

std::string_view UnconfinedReason(std::u16string_view relativePath, TNameRules rules) {
  if (!relativePath.empty() && IsSeparator(relativePath.front()))
    return "its name is an absolute path";
  if (!DrivePart(relativePath).empty()) return "its name starts with a drive letter";
  // The system would take the name as ending there and make another file.
  if (relativePath.find(u'\0') != std::u16string_view::npos)
    return "its name holds a zero character";
  size_t start = 0;
  while (start <= relativePath.size()) {
    size_t end = start;
    while (end < relativePath.size() && !IsSeparator(relativePath[end])) ++end;
    const std::u16string_view component = relativePath.substr(start, end - start);
    if (component == u"..") return "its name leads out of the output folder";
    const bool last = end >= relativePath.size();
    // An empty component is fine only at the very end: "sub/" is a folder.
    if (component.empty() && !last && start > 0) return "its name holds an empty folder name";
    if (rules == TNameRules::Windows) {
      const std::string_view reason = WindowsComponentReason(component);
      if (!reason.empty()) return reason;
    }
    start = end + 1;
  }
  return {};
}

bool IsConfinedPath(std::u16string_view relativePath, TNameRules rules) {
  return UnconfinedReason(relativePath, rules).empty();
}

namespace {

size_t FileNameStart(const std::u16string& name) {
  const size_t last = name.find_last_of(u"\\/");
  return last == std::u16string::npos ? 0 : last + 1;
}

}  // namespace

std::u16string FolderPartOf(const std::u16string& name) {
  return name.substr(0, FileNameStart(name));
}

std::u16string FileNamePartOf(const std::u16string& name) {
  return name.substr(FileNameStart(name));
}

}  // namespace za
