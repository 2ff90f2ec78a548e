#include "tests/support/fake_update_database.h"

namespace tervane::test {
namespace {

class FakeReleaseQuery : public ReleaseQuery {
 public:
  explicit FakeReleaseQuery(FakeUpdateDatabase& database) : database_(database) {}

  bool empty() const override { return !database_.versione; }
  std::string versione() const override {
    const std::string& stored = *database_.versione;
    return stored.substr(0, stored.find_last_not_of(' ') + 1);
  }
  void stamp(const ReleaseStamp& stamp) override {
    if (database_.failStamp) throw DatabaseError("Lost connection to server during query", 2013);
    database_.stamps.push_back(stamp);
  }

 private:
  FakeUpdateDatabase& database_;
};

}  // namespace

void FakeUpdateDatabase::open() {
  if (failOpen) throw DatabaseError("Can't connect to server on 'fake'", 2002);
  open_ = true;
  ++opens;
}

void FakeUpdateDatabase::connect() {
  if (!open_) open();
}

void FakeUpdateDatabase::insertLog(const LogRecord& record) {
  connect();
  if (failInsert) throw DatabaseError("Table 'newversiontest' doesn't exist", 1146);
  logRows.push_back(record);
}

std::unique_ptr<ReleaseQuery> FakeUpdateDatabase::openReleaseQuery(const ReleaseCodes& codes) {
  connect();
  if (failQuery) throw DatabaseError("Unknown column 'versione' in 'field list'", 1054);
  queries.push_back(codes);
  return std::make_unique<FakeReleaseQuery>(*this);
}

}  // namespace tervane::test
