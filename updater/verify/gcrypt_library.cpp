// libgcrypt checked and initialised once, without secure memory, unless the program already did.
#include "updater/verify/gcrypt_library.h"

#include <gcrypt.h>

namespace tervane {

bool GcryptReady() {
  static const bool ready = [] {
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    return true;
  }();
  return ready;
}

}  // namespace tervane
