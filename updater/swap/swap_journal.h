#pragma once

#include <cstdint>
#include <string>

#include "updater/swap/swap_plan.h"

namespace tervane {

// The journal of a swap: the plan, written before the first rename, and a
// last line once every file is in place. A swap found with a journal after a
// crash is completed when that line is there, else rolled back.
std::string journalText(const SwapPlan& plan);
inline constexpr char kJournalCommitLine[] = "commit\n";
inline constexpr int64_t kLargestJournal = int64_t{256} << 20;

// Reads a journal; false when the text is not a whole journal.
bool parseJournal(const std::string& text, SwapPlan& plan, bool& committed);

}  // namespace tervane
