#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "connection/statement.h"

namespace parceldb {

inline constexpr std::size_t kTableCount = 11;

// One of the eleven tables' statements. `dropTurn` is the table's place among
// the drops (from 1), which is not the creation order.
struct TableStatements {
    std::string_view name;
    std::size_t dropTurn;
    Statement drop;
    Statement definition;
    Statement seedRow;  // empty for the work table `munk`
};

// In creation order.
const std::array<TableStatements, kTableCount>& tableStatements();

// The eleven names in creation order.
const std::array<std::string_view, kTableCount>& tableNames();

// The eleven names as SQL string literals, comma-separated: for `IN (…)`.
std::string elevenNameLiterals();

}  // namespace parceldb
