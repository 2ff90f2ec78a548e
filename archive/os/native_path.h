#pragma once

#include <string>
#include <string_view>

namespace za {

// The OS boundary of the reader's paths: UTF-16 with either separator inside,
// UTF-8 with "/" outside. An unpaired surrogate becomes U+FFFD.
std::string NativePath(std::u16string_view path);
std::u16string FromNativePath(std::string_view path);

}  // namespace za
