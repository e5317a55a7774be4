#pragma once

#include <array>
#include <span>
#include <string_view>

#include "creation/schema_statements.h"

namespace parceldb {

// A column or a key: its name, and the rest of what the server says of it.
struct ShapePart {
    std::string_view name;
    std::string_view shape;
};

// One table exactly as a run leaves it. Its seed row is empty for `munk`,
// which a run leaves without rows.
struct RunTableShape {
    std::string_view name;
    std::span<const ShapePart> columns;  // in column order
    std::span<const ShapePart> keys;     // by key name
    std::string_view seedRow;
};

inline constexpr std::string_view kRunEngine = "MyISAM";
inline constexpr std::string_view kRunCollation = "latin2_hungarian_ci";

// In creation order, as kTableStatements.
extern const std::array<RunTableShape, kTableCount> kRunTableShapes;

}  // namespace parceldb
