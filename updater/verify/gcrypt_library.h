#pragma once

namespace tervane {

// Initialises libgcrypt once for the whole process (no secure memory: only
// public keys and digests pass through it here). False when the library
// linked in is older than the one built against.
bool GcryptReady();

}  // namespace tervane
