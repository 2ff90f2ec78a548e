#pragma once

#include <string>
#include <vector>

#include "updater/db/first_row.h"

namespace tervane {

// How the release query declares a column of `ultimaversione`.
enum class DeclaredType { Integer64, FixedText, Text, DateTime };

struct DeclaredColumn {
  const char* name;
  DeclaredType type;
  int size;  // characters, for text
};

// The columns the release query declares, in its order.
const std::vector<DeclaredColumn>& releaseColumns();

// The declaration of the column `name`, which must be one of them.
const DeclaredColumn& declaredColumn(const std::string& name);

// Throws DatabaseError when a declared column is missing from `columns` or
// has a type that does not match its declaration.
void checkReleaseColumns(const std::vector<ResultColumn>& columns);

}  // namespace tervane
