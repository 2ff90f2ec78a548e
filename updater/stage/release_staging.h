#pragma once

#include <map>
#include <string>

#include "archive/prompt.h"
#include "updater/common/result.h"
#include "updater/platform/file_system.h"
#include "updater/stage/answer_note.h"

namespace tervane {

// Each staged file's identity as it was written, by "/" separated name:
// the swap takes only these very files.
using StagedFiles = std::map<std::string, FileIdentity>;

// The items of a release fetched in parts, by name: the SHA-256 each one's
// content must have (empty for a folder).
using ItemDigests = std::map<std::string, std::string>;

// Opens the downloaded archive `archivePath`, checks it as a release for
// `installation` (a native folder ending in a separator), and decodes every
// item, each checked, into the staging folder of `download` (the download
// folder as opened for the run), with `prompts` answering the reader's
// questions (each answer told to `noteAnswer`, when given) and the
// overwrite rules decided against the installed files.
// The record of `release` is staged beside them. Refused when the release
// is not staged whole; the reason, in Italian, is the check it failed (a
// sentence with its full stop), then a line for each of the first items
// that failed or were passed over. When anything fails the staging folder is removed:
// the installation is never touched here. With `only`, just those items are
// staged (the installed files of the others are already the release's), and
// each staged file must have its SHA-256 there as well as its CRC.
Result<StagedFiles> stageRelease(const std::string& archivePath, const std::string& installation,
                                 const std::string& download, const std::string& release,
                                 za::TZAPrompt& prompts, const ItemDigests* only = nullptr,
                                 const AnswerNote& noteAnswer = {});

}  // namespace tervane
