/*
 * Lets std::unique_ptr own Connector/C handles: a connection, prepared statement or result set is
 * closed or freed when its owner drops it, and a null handle never reaches these deleters.
 */
#pragma once

#include <mysql.h>

#include <memory>

namespace tervane {

struct ConnectionCloser {
  void operator()(MYSQL* connection) const { mysql_close(connection); }
};
struct StatementCloser {
  void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
struct ResultFreer {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

using ConnectionHandle = std::unique_ptr<MYSQL, ConnectionCloser>;
using StatementHandle = std::unique_ptr<MYSQL_STMT, StatementCloser>;
using ResultHandle = std::unique_ptr<MYSQL_RES, ResultFreer>;

}  // namespace tervane
