#pragma once

// The platform operations of the system the updater is built for.
#ifdef _WIN32
#include "updater/platform/windows_system.h"
namespace tervane {
using NativeSystem = WindowsSystem;
}
#else
#include "updater/platform/posix_system.h"
namespace tervane {
using NativeSystem = PosixSystem;
}
#endif
