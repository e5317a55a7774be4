#pragma once

#include <QString>

#include "creation/wait_subject.h"

namespace parceldb {

// How long a statement waits before the window says what it waits for.
inline constexpr int kSilentWaitMs = 1000;

// The notice line while a statement has waited `waitedSeconds`: what it
// waits for, for how long at most, and how long so far. Once a table's or the
// database's bound has passed, the wait can only be the server's.
QString waitNoticeText(const WaitSubject& subject, int waitedSeconds);

}  // namespace parceldb
