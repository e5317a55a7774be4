#pragma once

#include <string>
#include <string_view>

#include "inspection/database_check.h"

namespace parceldb {

// --check's result for people: first the one-line summary in the form of the
// monitoring plugins (status word, what differs or could not be seen, then
// after `|` the counts as performance data), then the server's line and one
// line for each table and the account.
std::string checkText(const CheckReport& report);
// The same as one JSON document (one line).
std::string checkJson(const CheckReport& report);

// As the monitoring plugins read it: 0 everything matches, 1 something
// differs, 3 something could not be seen.
int checkExitStatus(const CheckReport& report);
inline constexpr int kUncheckedExitStatus = 3;

// When the check could not be made at all (no connection, a failed read):
// the summary, and the JSON document, with `reason` (the server's words).
std::string uncheckedText(std::string_view reason);
std::string uncheckedJson(std::string_view reason);

}  // namespace parceldb
