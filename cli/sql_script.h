#pragma once

#include <string>

#include "creation/account.h"

namespace parceldb::cli {

// The creation run as a script for the `mariadb` client, in Windows-1250
// bytes: a header with what the session needs (the character set, the SQL
// mode), then the account, the grant and the 36 statements, each exactly as
// the program sends it but for its line ends ("\n" for CR LF) and a closing
// ";" where the statement has none. The run lock is left out: the client goes
// on after a refused lock anyway. An account password is never written, so
// the account must not carry one.
std::string creationScript(const AccountOptions& account);

}  // namespace parceldb::cli
