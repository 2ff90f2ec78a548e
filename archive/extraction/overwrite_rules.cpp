/*
 * Decides from the host's read-only and overwrite options whether an item may replace its existing
 * target file; in prompt mode the host's overwrite event gives the answer and may change the
 * target.
 */
#include "archive/extraction/overwrite_rules.h"

#include "archive/os/file_attributes.h"
#include "archive/os/file_times.h"
#include "archive/os/files.h"

namespace za {

bool MayReplaceExistingFile(TExtractionHost& host, const TDirItem& item, const std::u16string& name,
                            std::u16string& target) {
  const TZAOptions& options = host.ExtractionOptions();
  // A read-only file is kept before the mode is looked at, so even the prompt is skipped for it.
  if (!options.ReplaceReadOnly && IsReadOnlyFile(NativePath(target))) return false;
  const int32_t itemStamp = DosStamp(item.ModDate, item.ModTime);
  switch (options.OverwriteMode) {
    case omPrompt: {
      bool confirm = true;
      host.ConfirmOverwrite(name, target, confirm);
      return confirm;
    }
    case omAlways:
      return true;
    case omNever:
      return false;
    case omIfNewer:
      // The item replaces the file only when its DOS stamp is strictly later, so equal stamps keep
      // the existing file.
      return FileAgeDos(NativePath(target)) < itemStamp;
    case omIfOlder:
      return FileAgeDos(NativePath(target)) > itemStamp;
  }
  return false;
}

bool ReplacesEveryFile(const TZAOptions& options) {
  return options.OverwriteMode == omAlways && options.ReplaceReadOnly;
}

}  // namespace za
