// The release manifest read: versione, cliente, programma, size and sha256, each exactly once, the
// lines binding the items, and the item list they bind.
#include "updater/verify/release_manifest.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "updater/common/key_value_lines.h"
#include "updater/verify/file_digest.h"

namespace tervane {
namespace {

// Sizes up to 2^50 bytes are taken. Because readSize accepts at most 16 digits, its running value
// stays far below the int64_t limit before this bound is checked.
constexpr int64_t kLargestArchive = int64_t{1} << 50;
// The end record alone takes 22 bytes after the directory.
constexpr int64_t kSmallestEndRecord = 22;

// A manifest line with any key outside this list refuses the whole manifest.
constexpr const char* kKeys[] = {
    "versione", "cliente",          "programma",        "size",
    "sha256",   "directory_offset", "directory_sha256", "items_sha256"};

bool isKnownKey(const std::string& key) {
  for (const char* known : kKeys)
    if (key == known) return true;
  return false;
}

// Exactly 64 hexadecimal digits, in either case. Callers lower-case the digits after this check so
// that comparisons with computed digests match.
bool isSha256(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string lowerCase(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Only plain decimal digits count; signs, blanks and empty text are refused. For example, "1024"
// gives 1024.
bool readSize(const std::string& text, int64_t& size) {
  if (text.empty() || text.size() > 16) return false;
  size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + (c - '0');
  }
  return size <= kLargestArchive;
}

// "SIZE SHA256 NAME": the name is the rest of the line, spaces and all.
Result<ManifestItem> readItem(const std::string& line) {
  // For "12 <64 hex digits> dir/a b.txt", the first space ends the size and the second ends the
  // digest, and the name is "dir/a b.txt". A leading space leaves an empty size, which is refused.
  const auto firstSpace = line.find(' ');
  const auto secondSpace =
      firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
  ManifestItem item;
  if (secondSpace == std::string::npos || secondSpace + 1 == line.size() ||
      !readSize(line.substr(0, firstSpace), item.size) ||
      !isSha256(line.substr(firstSpace + 1, secondSpace - firstSpace - 1)))
    return refused("elemento non valido: " + line);
  // The text between the two spaces passed isSha256, so these 64 characters are exactly the
  // digest.
  item.sha256 = lowerCase(line.substr(firstSpace + 1, 64));
  item.name = line.substr(secondSpace + 1);
  return item;
}

}  // namespace

Result<ReleaseManifest> parseManifest(const std::string& text) {
  std::map<std::string, std::string> values;
  // Every line must be a known key with a value. A key given twice is refused rather than letting
  // either value win.
  for (const KeyValueLine& line : keyValueLines(text, KeyValueForm::Exact)) {
    const std::string& key = line.key;
    if (line.kind != KeyValueLine::Kind::Pair || !isKnownKey(key))
      return refused("riga non valida: " + line.text);
    if (!values.emplace(key, line.value).second) return refused("chiave ripetuta: " + key);
  }
  // These five keys are always required; the three binding keys are optional only as a group.
  for (const char* key : {"versione", "cliente", "programma", "size", "sha256"})
    if (values.count(key) == 0) return refused(std::string("chiave mancante: ") + key);
  ReleaseManifest manifest;
  manifest.versione = values["versione"];
  manifest.cliente = values["cliente"];
  manifest.programma = values["programma"];
  if (!readSize(values["size"], manifest.size))
    return refused("dimensione non valida: " + values["size"]);
  if (!isSha256(values["sha256"])) return refused("SHA-256 non valido: " + values["sha256"]);
  manifest.sha256 = lowerCase(values["sha256"]);

  const char* const bindingKeys[] = {"directory_offset", "directory_sha256", "items_sha256"};
  size_t bindings = 0;
  for (const char* key : bindingKeys) bindings += values.count(key);
  // With none of the binding keys the manifest stands without them. If only some are present, the
  // first missing one is refused below.
  if (bindings == 0) return manifest;
  for (const char* key : bindingKeys)
    if (values.count(key) == 0) return refused(std::string("chiave mancante: ") + key);
  const std::string& offset = values["directory_offset"];
  // The directory must leave room for the 22-byte end record. With size 1000, the offset can be at
  // most 978; with a size under 22, every offset is refused.
  if (!readSize(offset, manifest.directoryOffset) ||
      manifest.directoryOffset > manifest.size - kSmallestEndRecord)
    return refused("inizio della directory non valido: " + offset);
  for (const char* key : {"directory_sha256", "items_sha256"})
    if (!isSha256(values[key])) return refused("SHA-256 non valido: " + values[key]);
  manifest.directorySha256 = lowerCase(values["directory_sha256"]);
  manifest.itemsSha256 = lowerCase(values["items_sha256"]);
  return manifest;
}

Result<std::vector<ManifestItem>> parseItemList(const ReleaseManifest& manifest,
                                                const std::string& text) {
  if (!manifest.bindsItems()) return refused("il manifesto non elenca gli elementi");
  if (static_cast<int64_t>(text.size()) > kLargestItemList)
    return refused("l'elenco degli elementi è troppo grande");
  // The list is hashed before it is parsed, so only the exact list the manifest names is read. An
  // empty digest never equals the 64 digits of itemsSha256.
  if (Sha256OfText(text) != manifest.itemsSha256)
    return refused("l'elenco degli elementi non è quello del manifesto");
  std::vector<ManifestItem> items;
  size_t start = 0;
  // Every line, including the last, must end in '\n', so a list cut short is refused. Empty text
  // gives an empty list.
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) return refused("elenco degli elementi troncato");
    Result<ManifestItem> item = readItem(text.substr(start, end - start));
    // The first unreadable line refuses the whole list.
    if (!item) return item.problem();
    items.push_back(std::move(item).value());
    start = end + 1;
  }
  return items;
}

}  // namespace tervane
