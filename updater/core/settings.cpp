#include "updater/core/settings.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "updater/core/durable_files.h"
#include "updater/core/file_system.h"
#include "updater/core/verified_release.h"

namespace tervane {
namespace {

// Far more than any settings file takes.
constexpr int64_t kLargestSettingsFile = int64_t{1} << 20;

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::string lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Host names separated by commas or blanks.
std::vector<std::string> hostList(const std::string& value) {
  std::vector<std::string> hosts;
  std::string host;
  for (char c : value + ",") {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!host.empty()) hosts.push_back(host);
      host.clear();
    } else {
      host += c;
    }
  }
  return hosts;
}

unsigned parseNumber(const std::string& value, unsigned low, unsigned high,
                     const std::string& where) {
  unsigned long n = 0;
  bool ok = !value.empty() && value.size() <= 9;
  for (char c : value) ok = ok && c >= '0' && c <= '9';
  if (ok) n = std::stoul(value);
  if (!ok || n < low || n > high)
    throw SettingsError(where + ": expected a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
  return static_cast<unsigned>(n);
}

std::string parseScheme(const std::string& value, const std::string& where) {
  const std::string scheme = lowered(value);
  if (scheme != "http" && scheme != "https")
    throw SettingsError(where + ": expected http or https");
  return scheme;
}

bool parseTls(const std::string& value, const std::string& where) {
  const std::string mode = lowered(value);
  if (mode != "required" && mode != "off")
    throw SettingsError(where + ": expected required or off");
  return mode == "required";
}

bool parseYesNo(const std::string& value, const std::string& where) {
  const std::string answer = lowered(value);
  if (answer != "yes" && answer != "no") throw SettingsError(where + ": expected yes or no");
  return answer == "yes";
}

// An INI value holds one line: the key's base64 body, with or without the
// PEM armour lines, becomes the PEM text again.
std::string publicKeyPem(const std::string& value) {
  static const std::string kBegin = "-----BEGIN PUBLIC KEY-----";
  static const std::string kEnd = "-----END PUBLIC KEY-----";
  std::string body = value;
  if (const auto at = body.find(kBegin); at != std::string::npos) body.erase(0, at + kBegin.size());
  if (const auto at = body.find(kEnd); at != std::string::npos) body.erase(at);
  body = trimmed(body);
  if (body.empty()) return {};
  return kBegin + "\n" + body + "\n" + kEnd + "\n";
}

void applyValue(Settings& s, const std::string& section, const std::string& key,
                const std::string& value, const std::string& where) {
  if (section == "database") {
    if (key == "host")
      s.database.host = value;
    else if (key == "port")
      s.database.port = parseNumber(value, 1, 65535, where);
    else if (key == "database")
      s.database.database = value;
    else if (key == "user")
      s.database.user = value;
    else if (key == "password")
      s.database.password = value;
    else if (key == "connect_timeout")
      s.database.connectTimeoutSeconds = parseNumber(value, 1, 3600, where);
    else if (key == "tls")
      s.database.tlsRequired = parseTls(value, where);
    else if (key == "ca_file")
      s.database.tlsCaFile = value;
  } else if (section == "web") {
    if (key == "host")
      s.webHost = value;
    else if (key == "scheme")
      s.webScheme = parseScheme(value, where);
    else if (key == "max_download_mb")
      s.maxDownloadMegabytes = parseNumber(value, 1, 1u << 20, where);
    else if (key == "ca_file")
      s.caFile = value;
    else if (key == "redirect_hosts")
      s.redirectHosts = hostList(value);
    else if (key == "timeout_seconds")
      s.downloadTimeoutSeconds = parseNumber(value, 1, 7 * 24 * 3600, where);
  } else if (section == "install") {
    if (key == "fallback_folder")
      s.fallbackFolder = value;
    else if (key == "allow_writable_by_others")
      s.allowWritableByOthers = parseYesNo(value, where);
  } else if (section == "security") {
    if (key == "public_key") s.releasePublicKey = publicKeyPem(value);
  }
}

}  // namespace

void applySettingsText(Settings& settings, const std::string& text, const std::string& origin) {
  std::istringstream lines(text);
  std::string line;
  std::string section;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = origin + ", line " + std::to_string(number);
    line = trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') throw SettingsError(where + ": section name without ']'");
      section = lowered(trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) throw SettingsError(where + ": expected key = value");
    applyValue(settings, section, lowered(trimmed(line.substr(0, equals))),
               trimmed(line.substr(equals + 1)), where);
  }
}

Settings loadSettings(const std::string& besideExecutable) {
  Settings settings;
  settings.verifiedReleaseRecord = verifiedReleaseRecordPath();
  const char* named = std::getenv("TERVANE_UPDATER_INI");
  const std::string path = named && *named ? named : besideExecutable;
  if (entryKindAt(path) == EntryKind::None) {
    if (named && *named) throw SettingsError("cannot read the settings file " + path);
    return settings;
  }
  // A settings file that is there is used or refused, never passed over:
  // its public key may be what keeps unsigned releases out. Read without
  // waiting on a FIFO and never through a link.
  std::string text, problem;
  if (!readSmallFile(path, kLargestSettingsFile, text, &problem))
    throw SettingsError("cannot read the settings file " + path + " (" + problem + ")");
  applySettingsText(settings, text, path);
  settings.sourceFile = path;
  return settings;
}

}  // namespace tervane
