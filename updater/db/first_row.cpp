// The first row of a query's result: its columns described and every value read as text.
#include "updater/db/first_row.h"

#include <cstring>

#include "updater/flow/database_error.h"
#include "updater/platform/paths.h"

namespace tervane {
namespace {

// Frees the statement's result set, whatever happens while reading it.
class StoredResult {
 public:
  explicit StoredResult(MYSQL_STMT* statement) : statement_(statement) {}
  ~StoredResult() { mysql_stmt_free_result(statement_); }
  StoredResult(const StoredResult&) = delete;
  StoredResult& operator=(const StoredResult&) = delete;

 private:
  MYSQL_STMT* statement_;
};

constexpr size_t kFirstBufferSize = 128;

[[noreturn]] void fail(MYSQL_STMT* statement) {
  throw DatabaseError(mysql_stmt_error(statement), mysql_stmt_errno(statement));
}

std::vector<ResultColumn> columnsOf(MYSQL_STMT* statement) {
  ResultHandle metadata(mysql_stmt_result_metadata(statement));
  if (!metadata) fail(statement);
  const unsigned count = mysql_num_fields(metadata.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(metadata.get());
  std::vector<ResultColumn> columns;
  for (unsigned i = 0; i < count; ++i)
    columns.push_back({fields[i].name, fields[i].type, fields[i].flags, fields[i].charsetnr});
  return columns;
}

// Column i of the fetched row: from its buffer, or fetched again with a
// buffer of its length when it did not fit.
std::string fetchedValue(MYSQL_STMT* statement, unsigned i, const std::string& buffer,
                         unsigned long length) {
  std::string value(length, '\0');
  if (length <= buffer.size()) {
    value.assign(buffer, 0, length);
    return value;
  }
  MYSQL_BIND bind;
  std::memset(&bind, 0, sizeof bind);
  bind.buffer_type = MYSQL_TYPE_STRING;
  bind.buffer = value.data();
  bind.buffer_length = value.size();
  if (mysql_stmt_fetch_column(statement, &bind, i, 0) != 0) fail(statement);
  return value;
}

}  // namespace

int FirstRow::indexOf(const std::string& name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (upperCaseAscii(columns[i].name) == upperCaseAscii(name)) return static_cast<int>(i);
  return -1;
}

FirstRow readFirstRow(NamedStatement& query) {
  MYSQL_STMT* statement = query.handle();
  FirstRow row;
  row.columns = columnsOf(statement);
  const size_t count = row.columns.size();

  // Every value is fetched as text into a buffer that holds any number or
  // date; a longer text is fetched again with a buffer of its length.
  std::vector<MYSQL_BIND> binds(count);
  std::vector<std::string> buffers(count, std::string(kFirstBufferSize, '\0'));
  std::vector<unsigned long> lengths(count);
  std::vector<my_bool> nulls(count);
  for (size_t i = 0; i < count; ++i) {
    std::memset(&binds[i], 0, sizeof binds[i]);
    binds[i].buffer_type = MYSQL_TYPE_STRING;
    binds[i].buffer = buffers[i].data();
    binds[i].buffer_length = buffers[i].size();
    binds[i].length = &lengths[i];
    binds[i].is_null = &nulls[i];
  }
  if (mysql_stmt_bind_result(statement, binds.data()) != 0) fail(statement);
  StoredResult stored(statement);
  if (mysql_stmt_store_result(statement) != 0) fail(statement);
  const int fetched = mysql_stmt_fetch(statement);
  if (fetched == MYSQL_NO_DATA) return row;
  if (fetched != 0 && fetched != MYSQL_DATA_TRUNCATED) fail(statement);

  for (size_t i = 0; i < count; ++i) {
    if (nulls[i])
      row.values.emplace_back();
    else
      row.values.emplace_back(
          fetchedValue(statement, static_cast<unsigned>(i), buffers[i], lengths[i]));
  }
  return row;
}

}  // namespace tervane
