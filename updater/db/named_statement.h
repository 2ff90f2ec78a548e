#pragma once

#include <mysql.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updater/db/mariadb_handles.h"

namespace tervane {

// SQL with named parameters (":name") turned into placeholders ("?"), and the
// name of each placeholder in order. Quoted text is left alone.
struct PositionalSql {
  std::string sql;
  std::vector<std::string> names;
};
PositionalSql toPositional(std::string_view namedSql);

// A prepared statement whose named parameters are bound as text (or NULL).
// No value is ever spliced into the SQL. Throws DatabaseError.
class NamedStatement {
 public:
  NamedStatement(MYSQL* connection, std::string_view namedSql);

  // Sets every occurrence of `name`; throws when the SQL has no such parameter.
  void setText(const std::string& name, std::optional<std::string> value);
  // Binds the values and executes; a parameter never set is bound as NULL.
  void execute();
  // Rows matched by the last UPDATE (the connection counts found rows).
  unsigned long long affectedRows() const;
  MYSQL_STMT* handle() const { return statement_.get(); }

 private:
  [[noreturn]] void fail() const;

  StatementHandle statement_;
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> values_;
};

}  // namespace tervane
