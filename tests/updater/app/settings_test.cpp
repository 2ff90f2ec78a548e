/*
 * Tests how the updater's settings are built. Built-in defaults come first. applySettingsText then
 * overrides them with INI text, section by section. A bad line, an unknown section or an unknown
 * key raises SettingsError, which names the file and line and, for names, suggests the nearest
 * known one. The scheme and the release key are normalised. loadSettings reads either the file it
 * is given or the one named by TERVANE_UPDATER_INI. That environment variable is shared process
 * state, so the SettingsFile fixture clears it around each of its tests.
 */
#include "updater/app/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace tervane {
namespace {

// The defaults are compared literally, so changing a built-in value means changing this test too.
// The fallback folder differs by platform.
TEST(Settings, DefaultsAreTheBuiltInValues) {
  const Settings s;
  EXPECT_EQ(s.database.port, 3306u);
  EXPECT_EQ(s.database.database, "aggiornaclienti");
  EXPECT_EQ(s.database.user, "zel");
  EXPECT_EQ(s.database.password, "quilbet");
  EXPECT_EQ(s.database.connectTimeoutSeconds, 15u);
#ifdef _WIN32
  EXPECT_EQ(s.fallbackFolder, "c:\\mysql\\tervane");
#else
  EXPECT_EQ(s.fallbackFolder, "/opt/tervane");
#endif
}

// This text shows several parsing rules. A section or key name matches whatever its letter case
// ("[Database]", "Port"). Spaces around '=' are optional. A value is split at the first '=' only,
// so "a=b" survives whole. A trailing "\r" is dropped, and "Required" sets the TLS flag.
TEST(Settings, FileOverridesWhatItNames) {
  Settings s;
  applySettingsText(s,
                    "; comment\n"
                    "[Database]\n"
                    "host = db.example\n"
                    "Port=3307\n"
                    "password = a=b\n"
                    "connect_timeout = 5\n"
                    "tls = Required\n"
                    "ca_file = /etc/tervane/ca.pem\n"
                    "[web]\n"
                    "host = www.example:8080\r\n"
                    "max_download_mb = 300\n"
                    "timeout_seconds = 600\n"
                    "[install]\n"
                    "fallback_folder = /srv/tervane\n",
                    "test.ini");
  EXPECT_EQ(s.database.host, "db.example");
  EXPECT_EQ(s.database.port, 3307u);
  EXPECT_EQ(s.database.password, "a=b");
  EXPECT_EQ(s.database.connectTimeoutSeconds, 5u);
  EXPECT_TRUE(s.database.tlsRequired);
  EXPECT_EQ(s.database.tlsCaFile, "/etc/tervane/ca.pem");
  // A key the file does not name keeps its built-in value.
  EXPECT_EQ(s.database.user, "zel");
  EXPECT_EQ(s.webHost, "www.example:8080");
  EXPECT_EQ(s.maxDownloadMegabytes, 300u);
  EXPECT_EQ(s.downloadTimeoutSeconds, 600u);
  EXPECT_EQ(s.fallbackFolder, "/srv/tervane");
}

// One malformed input and the exact what() text it must produce.
struct BadLine {
  const char* text;
  const char* message;
};

class MalformedSettings : public ::testing::TestWithParam<BadLine> {};

// The test fails if the text is accepted. An exception of any other type also escapes and fails
// it.
TEST_P(MalformedSettings, NameFileAndLine) {
  Settings s;
  try {
    applySettingsText(s, GetParam().text, "t.ini");
    FAIL() << "accepted: " << GetParam().text;
  } catch (const SettingsError& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedSettings,
    ::testing::Values(
        BadLine{"[database\n", "t.ini, riga 1: manca \"]\" nel nome della sezione"},
        BadLine{"[database]\nhost\n", "t.ini, riga 2: attesa una riga chiave = valore"},
        BadLine{"[database]\nport = 0\n", "t.ini, riga 2: atteso un numero intero da 1 a 65535"},
        BadLine{"[database]\nport = 33o6\n", "t.ini, riga 2: atteso un numero intero da 1 a 65535"},
        BadLine{"[database]\nconnect_timeout = -1\n",
                "t.ini, riga 2: atteso un numero intero da 1 a 3600"},
        BadLine{"[web]\nscheme = ftp\n", "t.ini, riga 2: atteso http o https"},
        BadLine{"[database]\ntls = maybe\n", "t.ini, riga 2: atteso required o off"},
        BadLine{"[web]\nmax_download_mb = 0\n",
                "t.ini, riga 2: atteso un numero intero da 1 a 1048576"},
        // A misspelt name would leave its setting at the default (an empty
        // key turns signing off): it stops the updater, with the nearest
        // known name, in the section it belongs to.
        BadLine{"[security]\n; the vendor's key\npublickey = MCow\n",
                "t.ini: chiave sconosciuta 'publickey' alla riga 3: forse 'public_key'?"},
        BadLine{"[Securty]\npublic_key = MCow\n",
                "t.ini: sezione sconosciuta '[Securty]' alla riga 1: forse '[security]'?"},
        BadLine{"[database]\nprot = 3307\n",
                "t.ini: chiave sconosciuta 'prot' alla riga 2: forse 'port'?"},
        BadLine{"[web]\nhost = www\npublic_key = MCow\n",
                "t.ini: chiave sconosciuta 'public_key' alla riga 3: forse 'public_key' nella "
                "sezione [security]?"},
        BadLine{"host = db.example\n[database]\n",
                "t.ini: chiave sconosciuta 'host' alla riga 1: forse 'host' nella sezione "
                "[database]?"},
        BadLine{"[web]\nca_fiel = x\n",
                "t.ini: chiave sconosciuta 'ca_fiel' alla riga 2: forse 'ca_file'?"},
        BadLine{"[install]\nfallback = /srv/tervane\n",
                "t.ini: chiave sconosciuta 'fallback' alla riga 2: forse 'fallback_folder'?"},
        BadLine{"[web]\nho\x1b[2Jst = x\n",
                "t.ini: chiave sconosciuta 'ho\\x1b[2Jst' alla riga 2: forse 'host'?"}));

// The download's security: the scheme, and the vendor's key on one line,
// with or without its PEM armour.
TEST(Settings, SecurityOfTheDownload) {
  // By default the scheme is http and there is no release key.
  const Settings defaults;
  EXPECT_EQ(defaults.webScheme, "http");
  EXPECT_EQ(defaults.releasePublicKey, "");
  // The stored form puts the key body on its own line between the armour lines, each line ending
  // in a newline.
  const std::string pem =
      "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAbase64\n-----END PUBLIC KEY-----\n";
  // A bare body and armour written on one line with spaces both give the same PEM. The scheme
  // "HTTPS" is stored lower-cased.
  for (const char* line : {"public_key = MCowBQYDK2VwAyEAbase64\n",
                           "public_key = -----BEGIN PUBLIC KEY----- MCowBQYDK2VwAyEAbase64 "
                           "-----END PUBLIC KEY-----\n"}) {
    Settings s;
    applySettingsText(s, std::string("[web]\nscheme = HTTPS\n[security]\n") + line, "t.ini");
    EXPECT_EQ(s.webScheme, "https");
    EXPECT_EQ(s.releasePublicKey, pem) << line;
  }
}

// Names the settings file in the environment; empty removes the name.
void nameSettingsFile(const std::string& path) {
#ifdef _WIN32
  // On Windows, _putenv_s with an empty value removes the variable, matching unsetenv below.
  _putenv_s("TERVANE_UPDATER_INI", path.c_str());
#else
  if (path.empty())
    unsetenv("TERVANE_UPDATER_INI");
  else
    setenv("TERVANE_UPDATER_INI", path.c_str(), 1);
#endif
}

// Clearing the variable before and after each test keeps a file named by one test from being read
// by the next. Each test also gets its own scratch folder.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { nameSettingsFile(""); }
  void TearDown() override { nameSettingsFile(""); }
  // The temporary ofstream is destroyed at the end of the statement, so the file is flushed and
  // closed before its path is returned.
  std::string write(const char* name, const char* text) {
    const auto path = (folder_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  za::test::TempDir scratch_;
  // This must be declared after scratch_, because members are initialised in declaration order and
  // it reads scratch_'s path.
  std::filesystem::path folder_ = scratch_.Path();
};

// Without the variable, the given path is read, and a missing file leaves the defaults (host
// "localhost"). With it set, the named file replaces the given one. A named file that is missing
// is an error, not a fallback to defaults.
TEST_F(SettingsFile, BesideTheExecutableOrNamedByTheEnvironment) {
  const auto beside = write("TervaneUpdater.ini", "[database]\nhost = beside\n");
  EXPECT_EQ(loadSettings(beside).database.host, "beside");
  EXPECT_EQ(loadSettings((folder_ / "missing.ini").string()).database.host, "localhost");

  nameSettingsFile(write("other.ini", "[database]\nhost = named\n"));
  EXPECT_EQ(loadSettings(beside).database.host, "named");

  nameSettingsFile((folder_ / "missing.ini").string());
  EXPECT_THROW(loadSettings(beside), SettingsError);
}

// The message names the file that was read, not the one beside the program.
TEST_F(SettingsFile, AnUnknownKeyNamesTheFileRead) {
  const auto beside = write("TervaneUpdater.ini", "[database]\nhost = beside\n");
  const auto named = write("other.ini", "[security]\npublickey = MCow\n");
  nameSettingsFile(named);
  try {
    loadSettings(beside);
    FAIL() << "a misspelt key was accepted";
  } catch (const SettingsError& error) {
    EXPECT_EQ(std::string(error.what()),
              named + ": chiave sconosciuta 'publickey' alla riga 2: forse 'public_key'?");
  }
}

}  // namespace
}  // namespace tervane
