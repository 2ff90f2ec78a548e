/*
 * Builds the server's description from the TERVANE_TEST_DB_* environment variables, where an unset
 * variable reads as empty. testServer gives nullopt unless host, port, user and admin user are all
 * non-empty; the passwords and CA file may stay empty. serverRequired holds when
 * TERVANE_TEST_REQUIRE_DB has any non-empty value.
 */
#include "tests/updater/test_server.h"

#include <cstdlib>

namespace tervane::test {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::optional<TestServer> testServer() {
  TestServer server;
  server.host = variable("TERVANE_TEST_DB_HOST");
  const std::string port = variable("TERVANE_TEST_DB_PORT");
  server.user = variable("TERVANE_TEST_DB_USER");
  server.password = variable("TERVANE_TEST_DB_PASSWORD");
  server.adminUser = variable("TERVANE_TEST_DB_ADMIN_USER");
  server.adminPassword = variable("TERVANE_TEST_DB_ADMIN_PASSWORD");
  server.caFile = variable("TERVANE_TEST_DB_CA");
  if (server.host.empty() || port.empty() || server.user.empty() || server.adminUser.empty())
    return std::nullopt;
  // std::stoul throws if the port has no leading digits.
  server.port = static_cast<unsigned>(std::stoul(port));
  return server;
}

bool serverRequired() { return !variable("TERVANE_TEST_REQUIRE_DB").empty(); }

}  // namespace tervane::test
