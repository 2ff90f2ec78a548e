#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "updater/flow/database_error.h"
#include "updater/flow/update_database.h"

namespace tervane::test {

// The update database in memory: a release table of at most one row and
// the log table. Each operation can be told to fail as a server would,
// with a DatabaseError; what was written is kept to be looked at.
class FakeUpdateDatabase : public UpdateDatabase {
 public:
  void open() override;
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  void insertLog(const LogRecord& record) override;
  std::unique_ptr<ReleaseQuery> openReleaseQuery(const ReleaseCodes& codes) override;

  // The release row's `versione` as stored (trailing blanks and all); none:
  // the table has no row for the codes.
  std::optional<std::string> versione = "1.0.1";
  bool failOpen = false;
  bool failInsert = false;
  bool failQuery = false;
  bool failStamp = false;

  int opens = 0;
  std::vector<LogRecord> logRows;
  std::vector<ReleaseCodes> queries;
  std::vector<ReleaseStamp> stamps;

 private:
  // Connects first when the connection is not open, as the real one does.
  void connect();

  bool open_ = false;
};

}  // namespace tervane::test
