#pragma once

#include <string>

namespace zipread {

// An item name for the terminal: UTF-8, "/" separated, with control
// characters shown as "?" so that a name cannot drive the terminal.
std::string DisplayName(const std::u16string& name);

}  // namespace zipread
