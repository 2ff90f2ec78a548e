#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/updater/test_server.h"
#include "updater/app/settings.h"
#include "updater/db/mariadb_handles.h"

namespace tervane::test {

// A database of its own for one test, with the updater's two tables from
// updater/db/schema.sql and the updater's account granted what it needs;
// dropped again when the object goes. Statements run as the admin account.
class ScratchDatabase {
 public:
  explicit ScratchDatabase(const TestServer& server);
  ~ScratchDatabase();
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;

  const std::string& name() const { return name_; }
  // The updater's account on this database.
  DatabaseSettings settings() const;

  void execute(const std::string& sql);
  // Every row of `sql`, each value as text ("NULL" for NULL).
  std::vector<std::vector<std::string>> rows(const std::string& sql);
  std::string value(const std::string& sql);

  // Adds a release row for the updater's codes (zel, zel, tervane).
  void addRelease(const std::string& versione);

 private:
  TestServer server_;
  std::string name_;
  ConnectionHandle admin_;
};

}  // namespace tervane::test
