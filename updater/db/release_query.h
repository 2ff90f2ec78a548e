#pragma once

#include <mysql.h>

#include "updater/db/first_row.h"
#include "updater/flow/update_database.h"

namespace tervane {

// The release query after it was opened: the checked columns and the first
// row. The connection must outlive it.
class MariaDbReleaseQuery : public ReleaseQuery {
 public:
  MariaDbReleaseQuery(MYSQL* connection, FirstRow row);

  bool empty() const override { return !row_.present(); }
  std::string versione() const override;
  void stamp(const ReleaseStamp& stamp) override;

 private:
  MYSQL* connection_;
  FirstRow row_;
};

}  // namespace tervane
