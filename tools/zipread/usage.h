#pragma once

#include <string>

namespace zipread {

// A usage error on stderr: what was wrong, then the usage lines of the
// command ("list", "test", "extract"; empty: all of them). Answers the usage
// exit status.
int UsageError(const std::string& command, const std::string& problem);

// The help of a command (empty: all of them) on stdout. Answers 0.
int Help(const std::string& command);

// The version on stdout. Answers 0.
int Version();

}  // namespace zipread
