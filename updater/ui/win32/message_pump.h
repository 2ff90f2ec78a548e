#pragma once

namespace tervane {

// Handles every window message that is waiting, then returns. A request to
// end the program stays waiting for the main loop.
void pumpWaitingMessages();

}  // namespace tervane
