#pragma once

#include <mysql.h>

#include <string>
#include <vector>

#include "updater/db/first_row.h"

namespace tervane {

// The columns of `row` that find it again in `table`: its auto-increment
// column, else the columns of a unique index (the primary key first), else
// all of its columns but the floating-point ones. Returns column indices of `row`. Throws
// DatabaseError.
std::vector<int> rowKeyColumns(MYSQL* connection, const std::string& table, const FirstRow& row);

}  // namespace tervane
