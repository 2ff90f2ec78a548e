#pragma once

#include <string>

namespace tervane {

// `text` with every byte that could act on a terminal or break a log line
// written as "\xNN": control characters (C0, DEL and C1) and bytes that are
// not part of a valid UTF-8 sequence. Other UTF-8 text is kept as it is.
std::string escapedControls(const std::string& text);

// The same, line by line: the line ends ("\n") are kept.
std::string escapedControlsByLine(const std::string& text);

// Whether every byte of `text` is printable ASCII (0x20 to 0x7E).
bool isPrintableAscii(const std::string& text);

}  // namespace tervane
