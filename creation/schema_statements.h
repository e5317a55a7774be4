#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "connection/statement.h"

namespace parceldb {

inline constexpr std::size_t kTableCount = 11;

struct TableStatements {
    std::string_view name;
    Statement definition;
    Statement seedRow;  // empty for the work table `munk`
};

// In creation order.
extern const std::array<TableStatements, kTableCount> kTableStatements;

}  // namespace parceldb
