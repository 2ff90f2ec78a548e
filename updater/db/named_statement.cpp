// Prepared statements with named parameters (:name), made positional and bound as text.
#include "updater/db/named_statement.h"

#include <cctype>
#include <cstring>

#include "updater/flow/database_error.h"

namespace tervane {
namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// Copies the text in one pass, but copies anything inside a quote unchanged up to the same quote
// character. For example, "a = :id and b = ':no'" becomes "a = ? and b = ':no'" with names {"id"}.
PositionalSql toPositional(std::string_view named) {
  PositionalSql out;
  char quote = 0;
  for (size_t i = 0; i < named.size(); ++i) {
    const char c = named[i];
    if (quote) {
      if (c == quote) quote = 0;
      out.sql += c;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      out.sql += c;
    } else if (c == ':' && i + 1 < named.size() && isNameStart(named[i + 1])) {
      size_t end = i + 1;
      while (end < named.size() && isNameChar(named[end])) ++end;
      out.names.emplace_back(named.substr(i + 1, end - i - 1));
      out.sql += '?';
      // Continues just past the name, because the loop's ++i lands on end.
      i = end - 1;
    } else {
      out.sql += c;
    }
  }
  return out;
}

NamedStatement::NamedStatement(MYSQL* connection, std::string_view namedSql)
    : statement_(mysql_stmt_init(connection)) {
  if (!statement_) throw DatabaseError(mysql_error(connection));
  PositionalSql positional = toPositional(namedSql);
  if (mysql_stmt_prepare(statement_.get(), positional.sql.data(), positional.sql.size()) != 0)
    fail();
  names_ = std::move(positional.names);
  // Gives one value slot per placeholder, in order. Each slot starts empty, so a parameter that is
  // never set goes as NULL.
  values_.resize(names_.size());
}

void NamedStatement::setText(const std::string& name, std::optional<std::string> value) {
  bool found = false;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] != name) continue;
    // Keeps looping instead of stopping at the first match, so a name used twice in the SQL fills
    // every slot it has.
    values_[i] = value;
    found = true;
  }
  if (!found) throw DatabaseError("Parameter '" + name + "' not found");
}

void NamedStatement::execute() {
  std::vector<MYSQL_BIND> binds(values_.size());
  std::vector<unsigned long> lengths(values_.size());
  // binds points into lengths and nulls. All three vectors are sized once and never resized, so
  // those pointers stay valid until the statement executes.
  std::vector<my_bool> nulls(values_.size());
  for (size_t i = 0; i < values_.size(); ++i) {
    std::memset(&binds[i], 0, sizeof binds[i]);
    binds[i].buffer_type = MYSQL_TYPE_STRING;
    nulls[i] = !values_[i].has_value();
    binds[i].is_null = &nulls[i];
    if (values_[i]) {
      binds[i].buffer = values_[i]->data();
      lengths[i] = values_[i]->size();
      binds[i].buffer_length = lengths[i];
    }
    binds[i].length = &lengths[i];
  }
  // A statement with no placeholders is executed without binding anything.
  if (!binds.empty() && mysql_stmt_bind_param(statement_.get(), binds.data()) != 0) fail();
  if (mysql_stmt_execute(statement_.get()) != 0) fail();
}

unsigned long long NamedStatement::affectedRows() const {
  return mysql_stmt_affected_rows(statement_.get());
}

void NamedStatement::fail() const {
  // Reports the statement's own message and error number, not the connection's.
  throw DatabaseError(mysql_stmt_error(statement_.get()), mysql_stmt_errno(statement_.get()));
}

}  // namespace tervane
