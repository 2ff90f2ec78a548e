#include <unistd.h>

#include "archive/os/native_file.h"

namespace za {

void CloseNativeFile(TNativeFile file) {
  if (file != kNoNativeFile) ::close(file);
}

}  // namespace za
