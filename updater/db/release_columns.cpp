// The columns the release table must have, and the check of a result's columns against them.
#include "updater/db/release_columns.h"

#include <stdexcept>

#include "updater/flow/database_error.h"
#include "updater/platform/paths.h"

namespace tervane {
namespace {

// Connector/C reports this charset number for binary data. A character column that carries it
// holds bytes, not text.
constexpr unsigned kBinaryCharset = 63;

bool isInteger(enum_field_types t) {
  return t == MYSQL_TYPE_TINY || t == MYSQL_TYPE_SHORT || t == MYSQL_TYPE_INT24 ||
         t == MYSQL_TYPE_LONG || t == MYSQL_TYPE_LONGLONG;
}

// BINARY and VARBINARY share their type codes with CHAR and VARCHAR, so only the charset tells
// them apart, and they fail a text declaration.
bool isText(const ResultColumn& c) {
  const bool character = c.type == MYSQL_TYPE_STRING || c.type == MYSQL_TYPE_VAR_STRING ||
                         c.type == MYSQL_TYPE_VARCHAR;
  return character && c.charset != kBinaryCharset;
}

bool isDateTime(enum_field_types t) {
  return t == MYSQL_TYPE_DATETIME || t == MYSQL_TYPE_TIMESTAMP;
}

// FixedText and Text accept the same column types, and declared sizes are not checked here.
// Integer64 accepts any integer width, from TINY upward.
bool matches(DeclaredType declared, const ResultColumn& c) {
  switch (declared) {
    case DeclaredType::Integer64:
      return isInteger(c.type);
    case DeclaredType::FixedText:
    case DeclaredType::Text:
      return isText(c);
    case DeclaredType::DateTime:
      return isDateTime(c.type);
  }
  // This is reached only for a value outside the enumeration.
  return false;
}

const char* declaredName(DeclaredType declared) {
  switch (declared) {
    case DeclaredType::Integer64:
      return "LargeInt";
    case DeclaredType::FixedText:
    case DeclaredType::Text:
      return "String";
    case DeclaredType::DateTime:
      return "DateTime";
  }
  return "";
}

// Names the column's actual type for the mismatch message. It tests the same predicates that
// matches uses first, so the names it gives agree with the check. A non-binary BLOB type is
// reported as "Memo".
const char* actualName(const ResultColumn& c) {
  if (isInteger(c.type)) return "Integer";
  if (isText(c)) return "String";
  if (isDateTime(c.type)) return "DateTime";
  switch (c.type) {
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return "Date";
    case MYSQL_TYPE_TIME:
      return "Time";
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return "Float";
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return "BCD";
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      return c.charset == kBinaryCharset ? "Blob" : "Memo";
    default:
      return c.charset == kBinaryCharset ? "Bytes" : "Unknown";
  }
}

}  // namespace

const std::vector<DeclaredColumn>& releaseColumns() {
  // Built once, on the first call. The order is the release query's declared order, and size
  // counts characters.
  static const std::vector<DeclaredColumn> columns = {
      {"id", DeclaredType::Integer64, 0},
      {"procedura", DeclaredType::FixedText, 20},
      {"versione", DeclaredType::FixedText, 11},
      {"pc", DeclaredType::Text, 20},
      {"controllato", DeclaredType::DateTime, 0},
      {"utente", DeclaredType::Text, 20},
      {"cliente", DeclaredType::FixedText, 20},
      {"programma", DeclaredType::FixedText, 30},
      {"titolo", DeclaredType::FixedText, 20},
      {"server", DeclaredType::FixedText, 30},
      {"percorsocartella", DeclaredType::FixedText, 40},
  };
  return columns;
}

const DeclaredColumn& declaredColumn(const std::string& name) {
  for (const DeclaredColumn& c : releaseColumns())
    if (name == c.name) return c;
  // Asking for an undeclared name is a programming error, not a database failure, so this throws
  // logic_error instead of DatabaseError.
  throw std::logic_error("no declared column " + name);
}

// Compares names case-blind in ASCII and ignores result columns that are not declared. When two
// result columns match a name, the last one is checked. Declared order decides which problem is
// reported first. For example, a DATE column named "Controllato" fails with "expecting: DateTime
// actual: Date".
void checkReleaseColumns(const std::vector<ResultColumn>& columns) {
  for (const DeclaredColumn& declared : releaseColumns()) {
    const ResultColumn* found = nullptr;
    for (const ResultColumn& c : columns)
      if (upperCaseAscii(c.name) == upperCaseAscii(declared.name)) found = &c;
    if (!found) throw DatabaseError(std::string("Field '") + declared.name + "' not found");
    if (!matches(declared.type, *found))
      throw DatabaseError(std::string("Type mismatch for field '") + declared.name +
                          "', expecting: " + declaredName(declared.type) +
                          " actual: " + actualName(*found));
  }
}

}  // namespace tervane
