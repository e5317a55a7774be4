#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "creation/wait_subject.h"

namespace parceldb {

// How long a statement waits before a front-end says what it waits for.
inline constexpr int kSilentWaitMs = 1000;

// The notice while a statement has waited `waitedSeconds` (UTF-8): what it
// waits for, for how long at most, and how long so far. Once a table's or the
// database's bound has passed, the wait can only be the server's.
std::string waitNoticeLine(const WaitSubject& subject, int waitedSeconds);

// How far a long piece of work is: `what` (e.g. the backup of the tables),
// `done` of `total` rows; without a total, the rows done so far.
std::string workProgressText(std::string_view what, std::uint64_t done, std::uint64_t total);

}  // namespace parceldb
