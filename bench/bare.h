// The same work done with the bare libraries.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "database.h"

namespace bench {

inline constexpr std::int64_t FirstTime = 1'790'000'000;
inline constexpr int LoggingEvents = 16;
inline constexpr std::array<std::pair<const char*, const char*>, 3> Pairs = {
    {{"Plate", "QN 4711"}, {"Speed", "42"}, {"Class", "van"}}};

// Writes the rows of that many state changes: all events begin, then all end, and so on.
void WriteChangesBare(const standin::Database& database, int changes);

// Builds and prints the state document, and returns its size.
int PrintStatesBare(int events);

// Runs the event search for an analytics rule, reads every column and returns the number of rows.
int SearchBare(int rule, std::int64_t start, std::int64_t end);

}  // namespace bench
