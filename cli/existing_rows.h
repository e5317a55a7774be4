#pragma once

#include <string>
#include <vector>

#include "connection/statement.h"

namespace parceldb::cli {

// Those of the eleven tables of `parceldb` that exist and hold at least one
// row, in creation order. Throws DatabaseError.
std::vector<std::string> tablesHoldingRows(StatementExecutor& executor);

}  // namespace parceldb::cli
