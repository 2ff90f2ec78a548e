#include <windows.h>

#include "archive/os/native_file.h"

namespace za {

void CloseNativeFile(TNativeFile file) {
  if (file != kNoNativeFile) ::CloseHandle(file);
}

}  // namespace za
