#pragma once

#include <string>

namespace zipread {

// An item name for the terminal: UTF-8, "/" separated, with control
// characters shown as "?" so that a name cannot drive the terminal.
std::string DisplayName(const std::u16string& name);
// The same, appended to out.
void AppendDisplayName(const std::u16string& name, std::string& out);

}  // namespace zipread
