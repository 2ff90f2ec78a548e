// `[database] tls = required`: the connection is encrypted and the server's
// certificate verified, or it fails with the client's reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/temp_dir.h"
#include "tests/updater/scratch_database.h"
#include "updater/db/mariadb_database.h"
#include "updater/flow/database_error.h"

namespace tervane::test {
namespace {

// For each test, creates a scratch database and an account the server admits over TLS only. The
// account may only insert into newversiontest.
class DatabaseTls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips unless a test server is configured and it provides a CA file.
    REQUIRE_TEST_SERVER();
    if (testServer()->caFile.empty()) GTEST_SKIP() << "the test server has no certificate";
    database.emplace(*testServer());
    // An account the server lets in over TLS only.
    user = "tls_" + database->name();
    database->execute("CREATE USER '" + user + "'@'%' IDENTIFIED BY 'tls-pw' REQUIRE SSL");
    database->execute("GRANT INSERT ON " + database->name() + ".newversiontest TO '" + user +
                      "'@'%'");
  }
  void TearDown() override {
    // The account is dropped only if SetUp got far enough to create the database and name the
    // account.
    if (database && !user.empty()) database->execute("DROP USER '" + user + "'@'%'");
  }

  // Starts from the scratch database's connection settings and swaps in the TLS-only account and
  // the chosen TLS options.
  DatabaseSettings settings(bool tls, const std::string& caFile) {
    DatabaseSettings s = database->settings();
    s.user = user;
    s.password = "tls-pw";
    s.tlsRequired = tls;
    s.tlsCaFile = caFile;
    return s;
  }

  std::optional<ScratchDatabase> database;
  std::string user;
};

TEST_F(DatabaseTls, ConnectsEncryptedOnlyToTheVerifiedServer) {
  // With the server's own authority, both connecting and writing a row succeed.
  MariaDbDatabase encrypted(settings(true, testServer()->caFile));
  EXPECT_NO_THROW(encrypted.open());
  EXPECT_NO_THROW(encrypted.insertLog({"2026-01-01 00:00:00", "zel tervaneupdater1", "u", "pc"}));

  za::test::TempDir other;
  const std::string otherCa = (other.Path() / "ca.pem").string();
  // Makes a fresh self-signed certificate that has no tie to the server's. The command needs
  // openssl on the path and a POSIX shell.
  ASSERT_EQ(
      std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                   "-days 1 -subj /CN=other -keyout '" +
                   (other.Path() / "ca.key").string() + "' -out '" + otherCa + "' >/dev/null 2>&1")
                      .c_str()),
      0);
  // Two connections must be refused. With TLS off, the account's REQUIRE SSL refuses it. With TLS
  // on, the unrelated authority fails the server's certificate check.
  for (const auto& [tls, caFile] : {std::pair{false, std::string()}, std::pair{true, otherCa}}) {
    MariaDbDatabase refused(settings(tls, caFile));
    EXPECT_THROW(refused.open(), DatabaseError) << "tls " << tls << ", authority " << caFile;
  }
}

}  // namespace
}  // namespace tervane::test
