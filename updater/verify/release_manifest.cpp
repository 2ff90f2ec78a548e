// The release manifest read: versione, cliente, programma, size and sha256, each exactly once.
#include "updater/verify/release_manifest.h"

#include <cctype>
#include <map>

#include "updater/common/key_value_lines.h"

namespace tervane {
namespace {

constexpr int64_t kLargestArchive = int64_t{1} << 50;

bool isSha256(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool readSize(const std::string& text, int64_t& size) {
  if (text.empty() || text.size() > 16) return false;
  size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + (c - '0');
  }
  return size <= kLargestArchive;
}

}  // namespace

Result<ReleaseManifest> parseManifest(const std::string& text) {
  std::map<std::string, std::string> values;
  for (const KeyValueLine& line : keyValueLines(text, KeyValueForm::Exact)) {
    const std::string& key = line.key;
    if (line.kind != KeyValueLine::Kind::Pair ||
        (key != "versione" && key != "cliente" && key != "programma" && key != "size" &&
         key != "sha256"))
      return refused("riga non valida: " + line.text);
    if (!values.emplace(key, line.value).second) return refused("chiave ripetuta: " + key);
  }
  for (const char* key : {"versione", "cliente", "programma", "size", "sha256"})
    if (values.count(key) == 0) return refused(std::string("chiave mancante: ") + key);
  ReleaseManifest manifest;
  manifest.versione = values["versione"];
  manifest.cliente = values["cliente"];
  manifest.programma = values["programma"];
  if (!readSize(values["size"], manifest.size))
    return refused("dimensione non valida: " + values["size"]);
  if (!isSha256(values["sha256"])) return refused("SHA-256 non valido: " + values["sha256"]);
  for (char c : values["sha256"])
    manifest.sha256 += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return manifest;
}

}  // namespace tervane
