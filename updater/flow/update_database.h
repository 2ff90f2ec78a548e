#pragma once

#include <memory>
#include <string>

#include "updater/common/local_date_time.h"

namespace tervane {

// One row of the log table `newversiontest`; every value is sent as text.
struct LogRecord {
  std::string controllato;
  std::string cliente;
  std::string utente;
  std::string pc;
};

// The codes that select the release row.
struct ReleaseCodes {
  std::string cliente;
  std::string procedura;
  std::string programma;
};

// What a check writes into the release row it read.
struct ReleaseStamp {
  LocalDateTime controllato;
  std::string utente;
  std::string pc;
};

// The open release query `qcerca`, positioned on the first row returned.
// Closing is releasing it.
class ReleaseQuery {
 public:
  virtual ~ReleaseQuery() = default;
  virtual bool empty() const = 0;
  // The first row's `versione`, without trailing blanks.
  virtual std::string versione() const = 0;
  // Writes the stamp into the first row; fails unless exactly one row of the
  // table is found for it.
  virtual void stamp(const ReleaseStamp& stamp) = 0;
};

// The update database (`MyConnection1` with `MyComm` and `qcerca`).
// Every operation throws std::exception on a database error.
class UpdateDatabase {
 public:
  virtual ~UpdateDatabase() = default;
  virtual void open() = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // The log insert; connects first when the connection is not open.
  virtual void insertLog(const LogRecord& record) = 0;
  // The release query; connects first when the connection is not open.
  virtual std::unique_ptr<ReleaseQuery> openReleaseQuery(const ReleaseCodes& codes) = 0;
};

}  // namespace tervane
