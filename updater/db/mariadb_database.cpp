// The database on a MariaDB server: connecting, the log insert and the release query.
#include "updater/db/mariadb_database.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include "updater/db/first_row.h"
#include "updater/db/named_statement.h"
#include "updater/db/release_columns.h"
#include "updater/db/release_query.h"
#include "updater/db/sql_texts.h"
#include "updater/flow/database_error.h"

namespace tervane {
namespace {

// Errors after which the connection is of no more use.
bool connectionLost(unsigned error) {
  return error == CR_SERVER_GONE_ERROR || error == CR_SERVER_LOST || error == CR_CONNECTION_ERROR ||
         error == CR_CONN_HOST_ERROR || error == ER_CONNECTION_KILLED;
}

}  // namespace

MariaDbDatabase::MariaDbDatabase(DatabaseSettings settings) : settings_(std::move(settings)) {}

void MariaDbDatabase::open() {
  ConnectionHandle connection(mysql_init(nullptr));
  if (!connection) throw DatabaseError("Out of memory for the database connection");
  const unsigned timeout = settings_.connectTimeoutSeconds;
  mysql_options(connection.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  // A server that took the login and then stops answering must not hang the
  // window: every later wait for it is bounded by the same time-out.
  mysql_options(connection.get(), MYSQL_OPT_READ_TIMEOUT, &timeout);
  mysql_options(connection.get(), MYSQL_OPT_WRITE_TIMEOUT, &timeout);
  mysql_options(connection.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (settings_.tlsRequired) {
    // Encrypted or not at all, with the server's certificate verified.
    const my_bool yes = 1;
    mysql_options(connection.get(), MYSQL_OPT_SSL_ENFORCE, &yes);
    mysql_options(connection.get(), MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
    if (!settings_.tlsCaFile.empty())
      mysql_options(connection.get(), MYSQL_OPT_SSL_CA, settings_.tlsCaFile.c_str());
  }
  // Matched rows, not changed rows: the stamp must find exactly one row.
  const unsigned long flags = CLIENT_FOUND_ROWS;
  if (!mysql_real_connect(connection.get(), settings_.host.c_str(), settings_.user.c_str(),
                          settings_.password.c_str(), settings_.database.c_str(), settings_.port,
                          nullptr, flags))
    throw DatabaseError(mysql_error(connection.get()), mysql_errno(connection.get()));
  connection_ = std::move(connection);
}

void MariaDbDatabase::close() { connection_.reset(); }

MYSQL* MariaDbDatabase::connected() {
  if (!connection_) open();
  return connection_.get();
}

// A lost connection is dropped, so that the next operation connects anew
// (the user can press "Cerca aggiornamenti" again once the server is back).
template <typename Operation>
auto MariaDbDatabase::reconnectingLater(Operation operation) {
  try {
    return operation(connected());
  } catch (const DatabaseError& error) {
    if (connectionLost(error.number())) connection_.reset();
    throw;
  }
}

void MariaDbDatabase::insertLog(const LogRecord& record) {
  reconnectingLater([&](MYSQL* connection) {
    NamedStatement insert(connection, sql::kLogInsert);
    insert.setText("controllato", record.controllato);
    insert.setText("cliente", record.cliente);
    insert.setText("utente", record.utente);
    insert.setText("pc", record.pc);
    insert.execute();
  });
}

std::unique_ptr<ReleaseQuery> MariaDbDatabase::openReleaseQuery(const ReleaseCodes& codes) {
  return reconnectingLater([&](MYSQL* connection) -> std::unique_ptr<ReleaseQuery> {
    NamedStatement query(connection, sql::kReleaseQuery);
    query.setText("cliente", codes.cliente);
    query.setText("procedura", codes.procedura);
    query.setText("programma", codes.programma);
    query.execute();
    FirstRow row = readFirstRow(query);
    checkReleaseColumns(row.columns);
    return std::make_unique<MariaDbReleaseQuery>(connection, std::move(row));
  });
}

}  // namespace tervane
