#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "updater/platform/native_paths.h"

namespace tervane {

// Account of the update database.
struct DatabaseSettings {
  std::string host = "localhost";
  unsigned port = 3306;
  std::string database = "aggiornaclienti";
  std::string user = "zel";
  std::string password = "quilbet";  // never shown in a message or a report
  unsigned connectTimeoutSeconds = 15;
  // Off by default, as the update server speaks plain MySQL: when set, the
  // connection is encrypted and the server's certificate verified against
  // `tlsCaFile` (empty: the system's authorities), or it fails.
  bool tlsRequired = false;
  std::string tlsCaFile;
};

// Everything the updater can be told from outside; the defaults are its
// built-in values.
struct Settings {
  DatabaseSettings database;
  std::string webHost = "localhost";  // the web server's host, optionally "host:port"
  std::string webScheme = "http";     // "http" or "https"
  // Bounds of the archive's download when no signed manifest gives its size.
  unsigned maxDownloadMegabytes = 2048;
  unsigned downloadTimeoutSeconds = 3600;  // the whole of each transfer
  // When not empty, the only hosts besides the web server that a redirect
  // may lead to; empty: any host.
  std::vector<std::string> redirectHosts;
  std::string caFile;  // authorities for https; empty: the system's
  // The vendor's Ed25519 public key (PEM); when set, a release is installed
  // only as its signed manifest describes it.
  std::string releasePublicKey;
  // When the updater runs as administrator, it refuses to use an
  // installation whose folders other users may change, unless this accepts
  // that risk.
  bool allowWritableByOthers = false;
  // Where the newest release whose signed manifest was verified is kept
  // (see verified_release.h); empty: nowhere. The program's settings
  // always name the user's own record.
  std::string verifiedReleaseRecord;
  // The file these settings were read from; empty: the built-in values.
  std::string sourceFile;
  // Where Tervane is looked for when it is not beside the updater.
  std::string fallbackFolder = kDefaultFallbackFolder;
};

// A settings file that cannot be read or holds a value of the wrong form.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Applies the INI text `text` (sections [database], [web], [install],
// [security]) over `settings`. `origin` names the file in error messages.
// Throws SettingsError on a malformed line or value, and on a section or
// key it does not know, naming the nearest known one.
void applySettingsText(Settings& settings, const std::string& text, const std::string& origin);

// The settings of the file named by TERVANE_UPDATER_INI when it is set (the
// file must exist), else of `besideExecutable` when it exists, else the
// defaults. Throws SettingsError.
Settings loadSettings(const std::string& besideExecutable);

}  // namespace tervane
