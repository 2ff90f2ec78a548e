#pragma once

#include <mysql.h>

#include <optional>
#include <string>
#include <vector>

#include "updater/db/named_statement.h"

namespace tervane {

// A column of a result as the server describes it.
struct ResultColumn {
  std::string name;
  enum_field_types type = MYSQL_TYPE_NULL;
  unsigned flags = 0;
  unsigned charset = 0;
};

// The columns of an executed query and its first row, every value as text
// (std::nullopt for NULL). `values` is empty when there is no row.
struct FirstRow {
  std::vector<ResultColumn> columns;
  std::vector<std::optional<std::string>> values;

  bool present() const { return !values.empty(); }
  // The index of the column named `name` (case-insensitive), or -1.
  int indexOf(const std::string& name) const;
};

// Reads the columns and the first row of `statement`, which has just been
// executed, and releases its result. Throws DatabaseError.
FirstRow readFirstRow(NamedStatement& statement);

}  // namespace tervane
