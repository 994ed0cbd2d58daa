/*
 * Turns the filters of a request into one SQL condition on a Metadata row and the texts to bind to
 * it. Each filter becomes a term in parentheses, with a test of the name when it has a key, and OR
 * joins the terms. Parameters are added in the order of their question marks, so the caller can
 * bind them by position.
 */
#include "db/search/metadata_filter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace quillon {
namespace {

enum FilterType : std::uint32_t { FilterNumber = 1, FilterPolygon = 3 };  // Any other type is text.
enum FilterOperator : std::uint32_t { OperatorLike = 3, OperatorNotLike = 4 };

// The code is an index into the table: 3 gives LIKE, while 9 is past the end and falls back to
// equality.
std::string SqlOperator(std::uint32_t code) {
  constexpr std::array Operators = {"=", "=", "!=", "LIKE", "NOT LIKE", ">=", "<=", ">", "<"};
  return Operators[code < Operators.size() ? code : 0];
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A test of the row's value, with one parameter.
struct Comparison {
  std::string Sql;
  std::string Parameter;
};

std::optional<Comparison> BuildComparison(const MetadataItem& filter) {
  const bool byLikeness = filter.Operator == OperatorLike || filter.Operator == OperatorNotLike;
  switch (filter.Type) {
    case FilterNumber:
      // The test for letters also drops exponents: 12.5 is used, 1e5 is not.
      if (filter.Value.empty() || std::ranges::any_of(filter.Value, IsLetter)) return std::nullopt;
      // Without the casts the values would compare as text, where 9 is greater than 10.
      return Comparison{"CAST(Metadata.MetaValue AS NUMERIC) " + SqlOperator(filter.Operator) + " CAST(? AS NUMERIC)",
                        filter.Value};
    case FilterPolygon:
      if (!byLikeness) throw std::invalid_argument("a polygon filter needs operator 3 or 4");
      // Operator 4 also passes a row whose value is no polygon, since intersects gives 0 for it.
      return Comparison{filter.Operator == OperatorLike ? "intersects(?, Metadata.MetaValue)=1"
                                                        : "intersects(?, Metadata.MetaValue)=0",
                        filter.Value};
    default:
      return Comparison{"Metadata.MetaValue " + SqlOperator(filter.Operator) + " ? COLLATE NOCASE",
                        byLikeness ? '%' + filter.Value + '%' : filter.Value};
  }
}

}  // namespace

FilterCondition BuildFilterCondition(const std::vector<MetadataItem>& filters) {
  FilterCondition condition;
  for (const MetadataItem& filter : filters) {
    const std::optional<Comparison> comparison = BuildComparison(filter);
    if (!comparison) continue;

    condition.Sql += condition.Sql.empty() ? "(" : " OR (";
    if (!filter.Key.empty()) {
      condition.Sql += "Metadata.MetaName=? COLLATE NOCASE AND ";
      condition.Parameters.push_back(filter.Key);
    }
    condition.Sql += comparison->Sql + ')';
    condition.Parameters.push_back(comparison->Parameter);
  }
  // The caller puts the condition after an AND, so it must not be empty.
  if (condition.Sql.empty()) condition.Sql += "TRUE";
  return condition;
}

}  // namespace quillon
