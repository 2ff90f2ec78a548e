// The run's log: one escaped line per note, held until its folder is known, halved when full.
#include "updater/record/run_log.h"

#include "updater/common/printable_text.h"
#include "updater/platform/durable_files.h"

namespace tervane {
namespace {

// A line of the log never holds a control character: what comes from a
// server, a database or a file cannot forge lines or act on a terminal.
std::string oneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\n')
      line += " | ";
    else if (c != '\r')
      line += c;
  }
  return escapedControls(line);
}

// The newest lines of `text` that fill at most `room` bytes.
std::string newestLines(const std::string& text, size_t room) {
  if (text.size() <= room) return text;
  const size_t cut = text.find('\n', text.size() - room);
  return cut == std::string::npos ? std::string() : text.substr(cut + 1);
}

}  // namespace

void RunLog::keepIn(const std::string& path) {
  path_ = path;
  append(pending_);
  pending_.clear();
}

void RunLog::record(const std::string& time, const std::string& text) {
  const std::string line = time + " " + oneLine(text) + "\n";
  if (echo_) *echo_ << line << std::flush;
  if (path_.empty())
    pending_ += line;
  else
    append(line);
}

void RunLog::append(const std::string& lines) {
  if (lines.empty()) return;
  if (appendWithinBound(path_, lines, largestFile_) != BoundedAppend::NoRoom) return;
  // Full: the older half goes, whole lines at a time.
  const Result<std::string> read = readSmallFile(path_, largestFile_);
  const std::string kept = read ? read.value() : std::string();
  writeFileDurably(path_, newestLines(kept + lines, static_cast<size_t>(largestFile_ / 2)));
}

}  // namespace tervane
