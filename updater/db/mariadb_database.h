/*
 * Declares the update database kept on a MySQL-protocol server, which owns one connection in
 * connection_; isOpen reports only whether that connection is present.
 */
#pragma once

#include <memory>

#include "updater/app/settings.h"
#include "updater/db/mariadb_handles.h"
#include "updater/flow/update_database.h"

namespace tervane {

// The update database on a MySQL-protocol server through MariaDB
// Connector/C. Throws DatabaseError.
class MariaDbDatabase : public UpdateDatabase {
 public:
  explicit MariaDbDatabase(DatabaseSettings settings);

  void open() override;
  void close() override;
  bool isOpen() const override { return connection_ != nullptr; }
  void insertLog(const LogRecord& record) override;
  std::unique_ptr<ReleaseQuery> openReleaseQuery(const ReleaseCodes& codes) override;

 private:
  MYSQL* connected();
  template <typename Operation>
  auto reconnectingLater(Operation operation);

  DatabaseSettings settings_;
  // Null while closed. Resetting or destroying it closes the server connection through
  // ConnectionCloser.
  ConnectionHandle connection_;
};

}  // namespace tervane
