#pragma once

#include <string>
#include <vector>

namespace tervane {

// How a staged release takes the place of the installed one. Paths are
// relative to the installation folder, "/" separated.
struct SwapPlan {
  // One file of the release: the staged file is renamed to `path`; an
  // installed file there is first renamed to `backup` beside it.
  struct File {
    std::string path;
    std::string backup;  // empty when nothing is installed at `path`
    bool operator==(const File&) const = default;
  };

  std::string release;               // the `versione` being installed
  std::string staging;               // the folder holding the staged release
  std::vector<std::string> folders;  // made by the swap, parents first
  std::vector<File> files;
};

// The journal of a swap: the plan, written before the first rename, and a
// last line once every file is in place. A swap found with a journal after a
// crash is completed when that line is there, else rolled back.
std::string journalText(const SwapPlan& plan);
inline constexpr char kJournalCommitLine[] = "commit\n";

// Reads a journal; false when the text is not a whole journal.
bool parseJournal(const std::string& text, SwapPlan& plan, bool& committed);

}  // namespace tervane
