// The settings read from the INI file: every key checked, an unknown one refused with a suggestion.
#include "updater/app/settings.h"

#include <cstdint>
#include <cstdlib>

#include "updater/app/nearest_name.h"
#include "updater/common/key_value_lines.h"
#include "updater/common/printable_text.h"
#include "updater/common/texts.h"
#include "updater/platform/durable_files.h"
#include "updater/platform/environment.h"
#include "updater/platform/file_system.h"
#include "updater/platform/paths.h"
#include "updater/record/verified_release.h"

namespace tervane {
namespace {

// Far more than any settings file takes.
constexpr int64_t kLargestSettingsFile = int64_t{1} << 20;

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

// The values a key takes are its own words, whatever the language of the
// sentence around them.
std::string expected(const std::string& where, const char* one, const char* other) {
  return where + ": " + texts::kSettingsExpected + one + texts::kSettingsOr + other;
}

unsigned parseNumber(const std::string& value, unsigned low, unsigned high,
                     const std::string& where) {
  unsigned long n = 0;
  bool ok = !value.empty() && value.size() <= 9;
  for (char c : value) ok = ok && c >= '0' && c <= '9';
  if (ok) n = std::stoul(value);
  if (!ok || n < low || n > high)
    throw SettingsError(where + ": " + texts::kSettingsNumberFrom + std::to_string(low) +
                        texts::kSettingsNumberTo + std::to_string(high));
  return static_cast<unsigned>(n);
}

std::string parseScheme(const std::string& value, const std::string& where) {
  const std::string scheme = lowered(value);
  if (scheme != "http" && scheme != "https") throw SettingsError(expected(where, "http", "https"));
  return scheme;
}

bool parseTls(const std::string& value, const std::string& where) {
  const std::string mode = lowered(value);
  if (mode != "required" && mode != "off") throw SettingsError(expected(where, "required", "off"));
  return mode == "required";
}

bool parseYesNo(const std::string& value, const std::string& where) {
  const std::string answer = lowered(value);
  if (answer != "yes" && answer != "no") throw SettingsError(expected(where, "yes", "no"));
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

// Every key the file may hold, by section. A key not listed here stops the
// updater: a misspelt one would otherwise silently keep its default (an
// empty public key turns signing off).
struct KnownKey {
  const char* section;
  const char* key;
  void (*apply)(Settings& s, const std::string& value, const std::string& where);
};

const KnownKey kKnownKeys[] = {
    {"database", "host",
     [](Settings& s, const std::string& v, const std::string&) { s.database.host = v; }},
    {"database", "port",
     [](Settings& s, const std::string& v, const std::string& where) {
       s.database.port = parseNumber(v, 1, 65535, where);
     }},
    {"database", "database",
     [](Settings& s, const std::string& v, const std::string&) { s.database.database = v; }},
    {"database", "user",
     [](Settings& s, const std::string& v, const std::string&) { s.database.user = v; }},
    {"database", "password",
     [](Settings& s, const std::string& v, const std::string&) { s.database.password = v; }},
    {"database", "connect_timeout",
     [](Settings& s, const std::string& v, const std::string& where) {
       s.database.connectTimeoutSeconds = parseNumber(v, 1, 3600, where);
     }},
    {"database", "tls",
     [](Settings& s, const std::string& v, const std::string& where) {
       s.database.tlsRequired = parseTls(v, where);
     }},
    {"database", "ca_file",
     [](Settings& s, const std::string& v, const std::string&) { s.database.tlsCaFile = v; }},
    {"web", "host", [](Settings& s, const std::string& v, const std::string&) { s.webHost = v; }},
    {"web", "scheme",
     [](Settings& s, const std::string& v, const std::string& where) {
       s.webScheme = parseScheme(v, where);
     }},
    {"web", "max_download_mb",
     [](Settings& s, const std::string& v, const std::string& where) {
       s.maxDownloadMegabytes = parseNumber(v, 1, 1u << 20, where);
     }},
    {"web", "timeout_seconds",
     [](Settings& s, const std::string& v, const std::string& where) {
       s.downloadTimeoutSeconds = parseNumber(v, 1, 7 * 24 * 3600, where);
     }},
    {"web", "redirect_hosts",
     [](Settings& s, const std::string& v, const std::string&) { s.redirectHosts = hostList(v); }},
    {"web", "ca_file", [](Settings& s, const std::string& v, const std::string&) { s.caFile = v; }},
    {"install", "fallback_folder",
     [](Settings& s, const std::string& v, const std::string&) { s.fallbackFolder = v; }},
    {"install", "allow_writable_by_others",
     [](Settings& s, const std::string& v, const std::string& where) {
       s.allowWritableByOthers = parseYesNo(v, where);
     }},
    {"security", "public_key",
     [](Settings& s, const std::string& v, const std::string&) {
       s.releasePublicKey = publicKeyPem(v);
     }},
};

const KnownKey* knownKey(const std::string& section, const std::string& key) {
  for (const KnownKey& known : kKnownKeys)
    if (section == known.section && key == known.key) return &known;
  return nullptr;
}

bool knownSection(const std::string& section) {
  for (const KnownKey& known : kKnownKeys)
    if (section == known.section) return true;
  return false;
}

// How much of an unknown name is compared and shown: a long one costs
// nothing and fills no screen.
constexpr size_t kNameBound = 64;

std::string compared(const std::string& name) { return name.substr(0, kNameBound); }

// A name from the file as it may be shown: bounded, its control characters
// escaped.
std::string shownName(const std::string& name) {
  return escapedControls(name.size() > kNameBound ? compared(name) + "..." : name);
}

// `section` and `key` as written in the file; they are compared lower-cased.
std::string unknownSection(const std::string& section, int line, const std::string& origin) {
  std::vector<std::string> sections;
  for (const KnownKey& known : kKnownKeys)
    if (sections.empty() || sections.back() != known.section) sections.push_back(known.section);
  return origin + ": " + texts::kUnknownSection + "'[" + shownName(section) + "]'" +
         texts::kAtLine + std::to_string(line) + texts::kPerhaps + "'[" +
         sections[nearestName(compared(lowered(section)), sections)] + "]'?";
}

// The nearest key of all, the section's own first so that they win a tie;
// one of another section is named with its section, as the key may only be
// in the wrong place.
std::string unknownKey(const std::string& section, const std::string& key, int line,
                       const std::string& origin) {
  std::vector<const KnownKey*> candidates;
  for (const KnownKey& known : kKnownKeys)
    if (section == known.section) candidates.push_back(&known);
  for (const KnownKey& known : kKnownKeys)
    if (section != known.section) candidates.push_back(&known);
  std::vector<std::string> names;
  for (const KnownKey* known : candidates) names.push_back(known->key);
  const KnownKey& nearest = *candidates[nearestName(compared(lowered(key)), names)];
  std::string suggestion = std::string("'") + nearest.key + "'";
  if (section != nearest.section)
    suggestion += texts::kInSection + std::string(nearest.section) + "]";
  return origin + ": " + texts::kUnknownKey + "'" + shownName(key) + "'" + texts::kAtLine +
         std::to_string(line) + texts::kPerhaps + suggestion + "?";
}

}  // namespace

void applySettingsText(Settings& settings, const std::string& text, const std::string& origin) {
  std::string section;
  for (const KeyValueLine& line : keyValueLines(text, KeyValueForm::Ini)) {
    const std::string where = origin + texts::kSettingsLine + std::to_string(line.number);
    switch (line.kind) {
      case KeyValueLine::Kind::Skipped:
        break;
      case KeyValueLine::Kind::UnclosedSection:
        throw SettingsError(where + ": " + texts::kSettingsUnclosedSection);
      case KeyValueLine::Kind::Malformed:
        throw SettingsError(where + ": " + texts::kSettingsNotKeyValue);
      case KeyValueLine::Kind::Section:
        section = lowered(line.key);
        if (!knownSection(section))
          throw SettingsError(unknownSection(line.key, line.number, origin));
        break;
      case KeyValueLine::Kind::Pair:
        const KnownKey* known = knownKey(section, lowered(line.key));
        if (!known) throw SettingsError(unknownKey(section, line.key, line.number, origin));
        known->apply(settings, line.value, where);
        break;
    }
  }
}

Settings loadSettings(const std::string& besideExecutable) {
  Settings settings;
  settings.verifiedReleaseRecord = verifiedReleaseRecordPath();
  const std::string named = environmentVariable("TERVANE_UPDATER_INI");
  const std::string path = !named.empty() ? named : besideExecutable;
  if (entryKindAt(path) == EntryKind::None) {
    if (!named.empty()) throw SettingsError(texts::kSettingsUnreadable + path);
    return settings;
  }
  // A settings file that is there is used or refused, never passed over:
  // its public key may be what keeps unsigned releases out. Read without
  // waiting on a FIFO and never through a link.
  const Result<std::string> text = readSmallFile(path, kLargestSettingsFile);
  if (!text) throw SettingsError(texts::kSettingsUnreadable + path + " (" + text.reason() + ")");
  applySettingsText(settings, text.value(), path);
  settings.sourceFile = path;
  return settings;
}

}  // namespace tervane
