#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tervane::test {

// The MariaDB server the tests talk to, as `scripts/mariadb-server start`
// describes it in the environment.
struct TestServer {
  std::string host;
  unsigned port = 0;
  std::string user;
  std::string password;
  std::string adminUser;
  std::string adminPassword;
  std::string caFile;  // the authority of the server's certificate
};

std::optional<TestServer> testServer();

// Under ctest a missing server is a failure; run by hand, the test is skipped.
bool serverRequired();

}  // namespace tervane::test

#define REQUIRE_TEST_SERVER()                                                     \
  do {                                                                            \
    if (!::tervane::test::testServer()) {                                         \
      if (::tervane::test::serverRequired())                                      \
        FAIL() << "no MariaDB server: TERVANE_TEST_DB_* are not set";             \
      GTEST_SKIP() << "no MariaDB server: start one with scripts/mariadb-server"; \
    }                                                                             \
  } while (0)
