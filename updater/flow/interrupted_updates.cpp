// At start-up, swaps left in the middle completed or rolled back, and the user told of it.
#include "updater/flow/interrupted_updates.h"

#include <string>

#include "updater/flow/update_messages.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/paths.h"
#include "updater/swap/interrupted_swap.h"
#include "updater/swap/swap_layout.h"

namespace tervane {

void InterruptedUpdates::finish() {
  const std::string candidates[] = {folderOf(run_.system.ownExecutablePath()),
                                    withTrailingSeparator(run_.settings.fallbackFolder)};
  for (const std::string& installation : candidates) {
    if (!isPlainFolder(installation + kDownloadFolder)) continue;
    const Result<Recovery> recovery = finishInterruptedSwap(installation);
    const std::string message = recoveryMessage(recovery);
    if (message.empty()) continue;
    run_.note(message);
    if (recovery)
      for (const std::string& line : rollbackLines(recovery->rollback)) run_.note(line);
    run_.window.showMessage(message);
  }
}

}  // namespace tervane
