/*
 * Gives each test its own database on the test server. The constructor connects as the admin
 * account, recreates a uniquely named database, runs the schema file's statements into it, and
 * grants the updater's account only the rights listed below. The destructor drops the database
 * again. execute throws on any server error, rows stores a result and turns every value into text,
 * and value takes the first column of the first row; the later methods all go through execute.
 */
#include "tests/updater/scratch_database.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tervane::test {
namespace {

// Counts the databases made by this process. Together with the process id it keeps names distinct:
// the third database made by process 4711 is aggiornaclienti_t4711_3.
int counter = 0;

// Splits the schema file into statements. Lines starting with -- are dropped, and a statement ends
// at the first line that holds a semicolon anywhere in it. Text after the last semicolon is never
// returned, and a file that cannot be opened yields no statements.
std::vector<std::string> schemaStatements() {
  std::ifstream file(TERVANE_SCHEMA_SQL);
  std::string line, statement;
  std::vector<std::string> statements;
  while (std::getline(file, line)) {
    if (line.rfind("--", 0) == 0) continue;
    statement += line + "\n";
    if (line.find(';') != std::string::npos) {
      statements.push_back(statement);
      statement.clear();
    }
  }
  return statements;
}

}  // namespace

ScratchDatabase::ScratchDatabase(const TestServer& server)
    : server_(server),
      name_("aggiornaclienti_t" + std::to_string(getpid()) + "_" + std::to_string(++counter)),
      admin_(mysql_init(nullptr)) {
  // Connects with no default database, because the test's database does not exist yet. A failed
  // connect throws with the client's message.
  if (!mysql_real_connect(admin_.get(), server.host.c_str(), server.adminUser.c_str(),
                          server.adminPassword.c_str(), nullptr, server.port, nullptr, 0))
    throw std::runtime_error(mysql_error(admin_.get()));
  mysql_set_character_set(admin_.get(), "utf8mb4");
  // Dropping first clears a database left behind by an earlier run whose process had the same id.
  execute("DROP DATABASE IF EXISTS " + name_);
  execute("CREATE DATABASE " + name_);
  // USE makes the schema statements, which name bare tables, create those tables in this database.
  execute("USE " + name_);
  for (const auto& statement : schemaStatements()) execute(statement);
  // The updater's account gets only SELECT and UPDATE on ultimaversione and INSERT on
  // newversiontest.
  execute("GRANT SELECT, UPDATE ON " + name_ + ".ultimaversione TO '" + server.user + "'@'%'");
  execute("GRANT INSERT ON " + name_ + ".newversiontest TO '" + server.user + "'@'%'");
}

ScratchDatabase::~ScratchDatabase() {
  // The drop's result is ignored, so destruction never throws.
  mysql_query(admin_.get(), ("DROP DATABASE IF EXISTS " + name_).c_str());
}

DatabaseSettings ScratchDatabase::settings() const {
  DatabaseSettings s;
  s.host = server_.host;
  s.port = server_.port;
  s.database = name_;
  s.user = server_.user;
  s.password = server_.password;
  return s;
}

void ScratchDatabase::execute(const std::string& sql) {
  if (mysql_query(admin_.get(), sql.c_str()) != 0)
    throw std::runtime_error(std::string(mysql_error(admin_.get())) + " in: " + sql);
}

// Values are copied with their fetched lengths, so embedded zero bytes are kept. A statement with
// no result set, such as an INSERT, gives an empty list.
std::vector<std::vector<std::string>> ScratchDatabase::rows(const std::string& sql) {
  execute(sql);
  ResultHandle result(mysql_store_result(admin_.get()));
  std::vector<std::vector<std::string>> out;
  if (!result) return out;
  const unsigned count = mysql_num_fields(result.get());
  while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
    const unsigned long* lengths = mysql_fetch_lengths(result.get());
    auto& values = out.emplace_back();
    for (unsigned i = 0; i < count; ++i)
      values.push_back(row[i] ? std::string(row[i], lengths[i]) : "NULL");
  }
  return out;
}

std::string ScratchDatabase::value(const std::string& sql) {
  const auto all = rows(sql);
  // An empty result, or a first row without columns, throws and names the statement.
  if (all.empty() || all[0].empty()) throw std::runtime_error("no value from: " + sql);
  return all[0][0];
}

void ScratchDatabase::addRelease(const std::string& versione) {
  execute(
      "INSERT INTO ultimaversione (procedura, versione, cliente, programma, titolo) "
      "VALUES ('zel', '" +
      versione + "', 'zel', 'tervane', 'Tervane')");
}

}  // namespace tervane::test
