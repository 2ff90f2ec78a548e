#pragma once

#include <string>

namespace zipread {

// The usage lines of a command ("list", "test", "extract"; empty: all of
// them) on stderr, for a usage error. Answers the usage exit status.
int UsageError(const std::string& command);

// The help of a command (empty: all of them) on stdout. Answers 0.
int Help(const std::string& command);

// The version on stdout. Answers 0.
int Version();

}  // namespace zipread
