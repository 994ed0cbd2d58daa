#pragma once

#include <string>

#include "db/sqlite/database_connection.h"

namespace hx_server {

// Whether two WKT polygons with 32-bit integer coordinates share a point. False when either text is no such polygon.
bool PolygonsIntersect(const std::string& first, const std::string& second);

// The SQL function of two texts that gives 1 or 0. NULL counts as an empty text.
class polygon_intersects : public sqlite::sql_function {
 public:
  void call(sqlite3_context* context, std::span<sqlite3_value*> arguments) override;
};

}  // namespace hx_server
