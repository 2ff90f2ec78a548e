#include "archive/extraction/overwrite_rules.h"

#include "archive/archiver.h"
#include "archive/os/file_attributes.h"
#include "archive/os/file_times.h"
#include "archive/os/files.h"

namespace za {

bool MayReplaceExistingFile(TZABaseArchiver& archiver, const TDirItem& item,
                            const std::u16string& name, std::u16string& target) {
  if (!archiver.Options.ReplaceReadOnly && IsReadOnlyFile(NativePath(target))) return false;
  const int32_t itemStamp = DosStamp(item.ModDate, item.ModTime);
  switch (archiver.Options.OverwriteMode) {
    case omPrompt: {
      bool confirm = true;
      archiver.DoConfirmOverwrite(name, target, confirm);
      return confirm;
    }
    case omAlways:
      return true;
    case omNever:
      return false;
    case omIfNewer:
      return FileAgeDos(NativePath(target)) < itemStamp;
    case omIfOlder:
      return FileAgeDos(NativePath(target)) > itemStamp;
  }
  return false;
}

}  // namespace za
