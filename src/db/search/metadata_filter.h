#pragma once

#include <string>
#include <vector>

#include "records/alarm_source.h"

namespace quillon {

// A test of one Metadata row. The keys and values of the request are only in the parameters, never in the SQL.
struct FilterCondition {
  std::string Sql;  // Its parameters are written as plain question marks.
  std::vector<std::string> Parameters;
};

// Holds for a row that passes any of the filters. A number filter whose value is empty or has a letter is left out, and
// when all are left out every row passes. Throws std::invalid_argument for a polygon filter with an operator that has
// no meaning.
FilterCondition BuildFilterCondition(const std::vector<MetadataItem>& filters);

}  // namespace quillon
