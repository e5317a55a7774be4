#pragma once

#include <QString>

#include <string>

#include "connection/statement.h"

namespace parceldb {

// What a statement of the run may be waiting for on the server, and for how
// long at most before the server or the connection ends the wait.
struct WaitSubject {
    enum class Kind { Table, Database, OtherRun, Server };
    Kind kind = Kind::Server;
    std::string name;  // the table's or the database's name
    int boundSeconds = 0;

    bool operator==(const WaitSubject&) const = default;
};

// For one statement of the run: the table it drops, creates or fills; the
// database for the run's other statements about it; another run for the
// wait for the run lock; the server for the rest.
WaitSubject waitSubjectOf(Statement statement);
// For the check of the connection before a run, which may open it again.
WaitSubject reconnectionWait();

// How long a statement waits before the window says what it waits for.
inline constexpr int kSilentWaitMs = 1000;

// The notice line while a statement has waited `waitedSeconds`: what it
// waits for, for how long at most, and how long so far. Once a table's or the
// database's bound has passed, the wait can only be the server's.
QString waitNoticeText(const WaitSubject& subject, int waitedSeconds);

}  // namespace parceldb
