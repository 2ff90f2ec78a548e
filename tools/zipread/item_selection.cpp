#include "tools/zipread/item_selection.h"

#include <cstdio>

#include "archive/format/dir_manager.h"
#include "archive/os/unicode.h"

namespace zipread {

int SelectItems(za::TZipArchive& archive, const std::vector<std::u16string>& masks,
                int32_t attributes, const std::u16string& exclude) {
  za::TZADirArray& items = archive.DirManager->Items();
  if (masks.empty()) {
    archive.SelectByMask(u"*.*", attributes, exclude);
    for (int32_t i = 0; i < items.Count(); ++i)
      if (items.ItemAt(i).Selected) return 0;
    if (items.Count() == 0 || exclude.empty()) return 0;
    std::fprintf(stderr, "zipread: no item is left after --exclude %s\n",
                 za::Utf8FromUtf16(exclude).c_str());
    return 1;
  }
  std::vector<bool> chosen(static_cast<size_t>(items.Count()), false);
  int unmatched = 0;
  for (const std::u16string& mask : masks) {
    archive.SelectByMask(mask, attributes, exclude);
    bool matched = false;
    for (int32_t i = 0; i < items.Count(); ++i) {
      if (!items.ItemAt(i).Selected) continue;
      chosen[static_cast<size_t>(i)] = true;
      matched = true;
    }
    if (matched) continue;
    ++unmatched;
    std::fprintf(stderr, "zipread: no item matches %s\n", za::Utf8FromUtf16(mask).c_str());
  }
  for (int32_t i = 0; i < items.Count(); ++i)
    items.ItemAt(i).Selected = chosen[static_cast<size_t>(i)];
  return unmatched;
}

}  // namespace zipread
