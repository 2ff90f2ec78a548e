// The release row read from MariaDB: its version, and its stamp written back in one transaction.
#include "updater/db/release_query.h"

#include <string>

#include "updater/db/named_statement.h"
#include "updater/db/release_columns.h"
#include "updater/db/row_key.h"
#include "updater/db/sql_texts.h"
#include "updater/flow/database_error.h"

namespace tervane {
namespace {

std::string quotedIdentifier(const std::string& name) {
  std::string quoted = "`";
  for (char c : name) quoted += c == '`' ? std::string("``") : std::string(1, c);
  return quoted + "`";
}

// Rolls back unless committed, and gives the connection back its autocommit.
class Transaction {
 public:
  explicit Transaction(MYSQL* connection) : connection_(connection) {
    if (mysql_autocommit(connection_, 0) != 0)
      throw DatabaseError(mysql_error(connection_), mysql_errno(connection_));
  }
  ~Transaction() {
    if (!committed_) mysql_rollback(connection_);
    mysql_autocommit(connection_, 1);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit() {
    if (mysql_commit(connection_) != 0)
      throw DatabaseError(mysql_error(connection_), mysql_errno(connection_));
    committed_ = true;
  }

 private:
  MYSQL* connection_;
  bool committed_ = false;
};

// At most `count` characters of the UTF-8 `text`: a text field holds no more
// than its declared size.
std::string firstCharacters(const std::string& text, int count) {
  size_t end = 0;
  for (int n = 0; n < count && end < text.size(); ++n) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

std::string trailingBlanksRemoved(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

MariaDbReleaseQuery::MariaDbReleaseQuery(MYSQL* connection, FirstRow row)
    : connection_(connection), row_(std::move(row)) {}

std::string MariaDbReleaseQuery::versione() const {
  const int at = row_.indexOf("versione");
  if (!row_.present() || at < 0 || !row_.values[at]) return {};
  return trailingBlanksRemoved(*row_.values[at]);
}

// One UPDATE of the three stamp columns for the row read, found by its key
// (NULL-safe). Counted by matched rows; anything but one row is undone.
void MariaDbReleaseQuery::stamp(const ReleaseStamp& stamp) {
  if (!row_.present()) throw DatabaseError("No row to update");
  const std::vector<int> key = rowKeyColumns(connection_, sql::kReleaseTable, row_);

  std::string text = std::string("update ") + sql::kReleaseTable +
                     " set controllato = :controllato, utente = :utente, pc = :pc where ";
  for (size_t i = 0; i < key.size(); ++i) {
    if (i > 0) text += " and ";
    text += quotedIdentifier(row_.columns[key[i]].name) + " <=> :key" + std::to_string(i);
  }

  NamedStatement update(connection_, text);
  update.setText("controllato", formatDateTime(stamp.controllato));
  update.setText("utente", firstCharacters(stamp.utente, declaredColumn("utente").size));
  update.setText("pc", firstCharacters(stamp.pc, declaredColumn("pc").size));
  for (size_t i = 0; i < key.size(); ++i)
    update.setText("key" + std::to_string(i), row_.values[key[i]]);

  Transaction transaction(connection_);
  update.execute();
  const unsigned long long found = update.affectedRows();
  if (found != 1) throw DatabaseError("Update failed. Found " + std::to_string(found) + " records");
  transaction.commit();
}

}  // namespace tervane
