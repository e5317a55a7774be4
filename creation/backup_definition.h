#pragma once

#include <string>
#include <string_view>

#include "connection/statement.h"

namespace parceldb {

// SHOW CREATE TABLE and information_schema speak utf8mb3: a letter beyond the
// Basic Multilingual Plane in an ENUM or SET member or in a DEFAULT comes out
// of them as '?'. Returns `definition`, the table's SHOW CREATE TABLE as the
// script reads it (see backup_reading.h), with the letters the columns really
// hold in their place, in utf8mb4. Uses a temporary table of the session in
// `database`, named parceldb_create_letters, and drops it again.
std::string withLettersBeyondTheBmp(StatementExecutor& executor, std::string_view database, std::string_view table,
                                    std::string definition);

}  // namespace parceldb
