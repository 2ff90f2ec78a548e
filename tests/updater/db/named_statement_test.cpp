/*
 * Checks that toPositional replaces each :name with '?' outside quotes and backticks, even after
 * "--". The names are listed in order, repeats included.
 */
#include "updater/db/named_statement.h"

#include <gtest/gtest.h>

namespace tervane {
namespace {

TEST(ToPositional, NamesBecomePlaceholdersOutsideQuotes) {
  const auto p =
      toPositional("insert into t (a,b) values (:controllato,:pc) -- ':x' \":y\" `:z` :pc");
  EXPECT_EQ(p.sql, "insert into t (a,b) values (?,?) -- ':x' \":y\" `:z` ?");
  EXPECT_EQ(p.names, (std::vector<std::string>{"controllato", "pc", "pc"}));
}

}  // namespace
}  // namespace tervane
