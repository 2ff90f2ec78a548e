// The columns that find the row read again: auto-increment, a unique index, else all but floats.
#include "updater/db/row_key.h"

#include <map>

#include "updater/db/named_statement.h"

namespace tervane {
namespace {

// Unique indexes of `table` in the current database, the primary key first,
// each as its column names in index order.
std::vector<std::vector<std::string>> uniqueIndexes(MYSQL* connection, const std::string& table) {
  NamedStatement query(connection,
                       "select index_name, column_name from information_schema.statistics "
                       "where table_schema = database() and table_name = :table "
                       "and non_unique = 0 "
                       "order by index_name = 'PRIMARY' desc, index_name, seq_in_index");
  query.setText("table", table);
  query.execute();

  std::vector<std::vector<std::string>> indexes;
  std::string current;
  char name[256];
  char column[256];
  unsigned long nameLength = 0;
  unsigned long columnLength = 0;
  MYSQL_BIND binds[2] = {};
  binds[0].buffer_type = MYSQL_TYPE_STRING;
  binds[0].buffer = name;
  binds[0].buffer_length = sizeof name;
  binds[0].length = &nameLength;
  binds[1].buffer_type = MYSQL_TYPE_STRING;
  binds[1].buffer = column;
  binds[1].buffer_length = sizeof column;
  binds[1].length = &columnLength;
  mysql_stmt_bind_result(query.handle(), binds);
  while (mysql_stmt_fetch(query.handle()) == 0) {
    std::string index(name, nameLength);
    if (indexes.empty() || index != current) indexes.emplace_back();
    current = index;
    indexes.back().emplace_back(column, columnLength);
  }
  mysql_stmt_free_result(query.handle());
  return indexes;
}

}  // namespace

std::vector<int> rowKeyColumns(MYSQL* connection, const std::string& table, const FirstRow& row) {
  for (size_t i = 0; i < row.columns.size(); ++i)
    if (row.columns[i].flags & AUTO_INCREMENT_FLAG) return {static_cast<int>(i)};

  for (const auto& index : uniqueIndexes(connection, table)) {
    std::vector<int> key;
    for (const auto& column : index) {
      const int at = row.indexOf(column);
      if (at < 0) break;
      key.push_back(at);
    }
    if (key.size() == index.size()) return key;
  }

  // Approximate numbers do not survive the trip through text exactly, so
  // they take no part in finding the row.
  std::vector<int> all;
  for (size_t i = 0; i < row.columns.size(); ++i) {
    const enum_field_types type = row.columns[i].type;
    if (type != MYSQL_TYPE_FLOAT && type != MYSQL_TYPE_DOUBLE) all.push_back(static_cast<int>(i));
  }
  return all;
}

}  // namespace tervane
