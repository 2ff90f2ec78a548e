#pragma once

#include <functional>
#include <string>

namespace tervane {

// Told each answer the user gave to the reader's questions while a release
// is staged, as a line of the run's log.
using AnswerNote = std::function<void(const std::string& line)>;

}  // namespace tervane
