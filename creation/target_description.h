#pragma once

#include <string>

#include "connection/statement.h"

namespace parceldb {

// One Hungarian line, in the server's own words, naming the server an open
// connection has reached: its machine and its TCP port or socket (by the
// transport this session came through), its version, and the login with the
// account it was given. Sends one SELECT and changes nothing. Throws DatabaseError.
std::string targetDescription(StatementExecutor& executor);

// The one statement targetDescription sends.
extern const Statement kTargetStatement;

}  // namespace parceldb
