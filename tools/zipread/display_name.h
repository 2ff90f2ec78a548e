#pragma once

#include <string>
#include <string_view>

namespace zipread {

// An item name for the terminal: UTF-8, "/" separated, with control
// characters shown as "?" so that a name cannot drive the terminal.
std::string DisplayName(std::u16string_view name);
// The same, appended to out.
void AppendDisplayName(std::u16string_view name, std::string& out);

}  // namespace zipread
