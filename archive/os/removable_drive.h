#pragma once

#include <string>

namespace za {

// True when the file system holding the path lies on a block device that the
// kernel reports as removable (the device, or the disk its partition is on).
bool IsOnRemovableDrive(const std::string& path);

// Flushes an open file's buffers to its device. False when refused.
bool FlushFileBuffers(int fd);

}  // namespace za
