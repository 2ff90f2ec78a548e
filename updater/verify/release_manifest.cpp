// The release manifest read: versione, cliente, programma, size and sha256, each exactly once.
#include "updater/verify/release_manifest.h"

#include <cctype>
#include <map>
#include <sstream>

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

std::optional<ReleaseManifest> parseManifest(const std::string& text, std::string& problem) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    const std::string key = line.substr(0, equals);
    if (equals == std::string::npos || (key != "versione" && key != "cliente" &&
                                        key != "programma" && key != "size" && key != "sha256")) {
      problem = "riga non valida: " + line;
      return std::nullopt;
    }
    if (!values.emplace(key, line.substr(equals + 1)).second) {
      problem = "chiave ripetuta: " + key;
      return std::nullopt;
    }
  }
  for (const char* key : {"versione", "cliente", "programma", "size", "sha256"})
    if (values.count(key) == 0) {
      problem = std::string("chiave mancante: ") + key;
      return std::nullopt;
    }
  ReleaseManifest manifest;
  manifest.versione = values["versione"];
  manifest.cliente = values["cliente"];
  manifest.programma = values["programma"];
  if (!readSize(values["size"], manifest.size)) {
    problem = "dimensione non valida: " + values["size"];
    return std::nullopt;
  }
  if (!isSha256(values["sha256"])) {
    problem = "SHA-256 non valido: " + values["sha256"];
    return std::nullopt;
  }
  for (char c : values["sha256"])
    manifest.sha256 += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return manifest;
}

}  // namespace tervane
