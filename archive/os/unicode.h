#pragma once

#include <string>
#include <string_view>

#include "archive/text_encoding.h"

namespace za {

// Utf8FromUtf16, appended to out.
void AppendUtf8FromUtf16(std::u16string_view text, std::string& out);

}  // namespace za
