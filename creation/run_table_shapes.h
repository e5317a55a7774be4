#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "creation/schema_statements.h"

namespace parceldb {

// A column or a key: its name, and the rest of what the server says of it.
struct ShapePart {
    std::string name;
    std::string shape;
};

// One table exactly as a run leaves it, as information_schema describes it.
struct RunTableShape {
    std::string_view name;
    std::string engine;
    std::string collation;
    std::vector<ShapePart> columns;  // in column order
    std::vector<ShapePart> keys;     // by key name, as the server sorts names
    // The seed row with every value QUOTE()d, in column order; empty for
    // `munk`, which a run leaves without rows.
    std::string seedRow;
};

// Read from the tables' statements; in creation order. Throws
// std::logic_error for a statement line it cannot read.
const std::array<RunTableShape, kTableCount>& runTableShapes();

// A name's place as the server orders it: letters of either case alike.
bool beforeAsServerSorts(std::string_view left, std::string_view right);

}  // namespace parceldb
