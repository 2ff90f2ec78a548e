// The journal of a swap as text: written before its first rename, read
// back by the recovery.
#include "updater/swap/swap_journal.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "archive/confined_path.h"
#include "archive/text_encoding.h"

namespace tervane {
namespace {

// Exact first line of every journal; parseJournal refuses any text that does not start with it.
constexpr char kHeader[] = "TervaneUpdater swap 1";
constexpr char kEnd[] = "end";
// Stands for an empty release or a file with no backup; escaped writes a leading "-" as %2D, so no
// path can be read as this word.
constexpr char kNone[] = "-";

// A path as one word of a line: blanks, control bytes, "%" and a leading
// "-" are written as %XX.
std::string escaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // For example "my file" becomes "my%20file" and "-x" becomes "%2Dx"; the hex digits are
    // uppercase, the only ones hexValue accepts.
    if (byte <= 0x20 || byte == 0x7F || byte == '%' || (i == 0 && byte == '-')) {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", byte);
      out += code;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescaped(const std::string& word, std::string& text) {
  text.clear();
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      text += word[i];
      continue;
    }
    // Two hex digits must follow each "%": "ab%4" is refused, "ab%41" gives "abA".
    if (i + 2 >= word.size()) return false;
    const int high = hexValue(word[i + 1]);
    const int low = hexValue(word[i + 2]);
    if (high < 0 || low < 0) return false;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // An empty word decodes to nothing and is refused, so a line missing a word fails here.
  return !text.empty();
}

// A journal names places inside the installation only, whoever wrote it:
// relative, without a drive letter, "." or ".." components or control bytes.
bool unescapedPath(const std::string& word, std::string& path) {
  // unescaped has refused an empty path, so back() is safe.
  if (!unescaped(word, path) || !za::IsConfinedPath(za::Utf16FromUtf8(path)) || path.back() == '/')
    return false;
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\') return false;
  // Walks each "/" separated component, the last included, and refuses any that is exactly ".", as
  // in "a/./b".
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (path.compare(start, end - start, ".") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// Lines in order: header, release, staging, each folder, each file with its backup or "-", then
// "end"; the commit line is appended separately once the swap is done.
std::string journalText(const SwapPlan& plan) {
  std::string text = std::string(kHeader) + "\n";
  text += "release " + (plan.release.empty() ? kNone : escaped(plan.release)) + "\n";
  text += "staging " + escaped(plan.staging) + "\n";
  for (const std::string& folder : plan.folders) text += "folder " + escaped(folder) + "\n";
  for (const SwapPlan::File& file : plan.files)
    text += "file " + escaped(file.path) + " " +
            (file.backup.empty() ? std::string(kNone) : escaped(file.backup)) + "\n";
  return text + kEnd + "\n";
}

bool parseJournal(const std::string& text, SwapPlan& plan, bool& committed) {
  plan = SwapPlan{};
  committed = false;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return false;
  bool ended = false;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, first, second, extra;
    // At most three words are taken; a fourth makes the line invalid.
    words >> kind >> first >> second >> extra;
    if (!extra.empty()) return false;
    // After "end" only commit lines may follow, so a blank or torn line after it refuses the
    // journal.
    if (ended) {
      if (line + "\n" != kJournalCommitLine) return false;
      committed = true;
      continue;
    }
    std::string path;
    if (kind == kEnd && first.empty()) {
      ended = true;
    } else if (kind == "release" && second.empty()) {
      if (first != kNone && !unescaped(first, plan.release)) return false;
    } else if (kind == "staging" && second.empty()) {
      if (!unescapedPath(first, plan.staging)) return false;
    } else if (kind == "folder" && second.empty()) {
      if (!unescapedPath(first, path)) return false;
      plan.folders.push_back(path);
    } else if (kind == "file") {
      SwapPlan::File file;
      if (!unescapedPath(first, file.path)) return false;
      // A file line needs a second word: without one, unescapedPath gets an empty word and fails.
      if (second != kNone && !unescapedPath(second, file.backup)) return false;
      plan.files.push_back(file);
    } else {
      return false;
    }
  }
  // A journal cut off before "end", or naming no staging folder, is not whole.
  return ended && !plan.staging.empty();
}

}  // namespace tervane
