#pragma once

#include <string_view>

namespace tervane {

// Compares two release texts byte by byte as unsigned values; a text sorts
// before any longer text that it begins. No part is read as a number.
// Returns a negative value, zero or a positive value.
int compareReleases(std::string_view a, std::string_view b);

// True only when `available` sorts strictly above `current`.
bool isNewerRelease(std::string_view available, std::string_view current);

}  // namespace tervane
