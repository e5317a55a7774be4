#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parceldb {

// What a statement of the run may be waiting for on the server, and for how
// long at most before the server or the connection ends the wait.
struct WaitSubject {
    enum class Kind { Table, Database, AccountTables, OtherRun, Server };
    Kind kind = Kind::Server;
    std::string name;  // the table's or the database's name
    int boundSeconds = 0;

    bool operator==(const WaitSubject&) const = default;
};

// A table of the database, which another session may hold (lock_wait_timeout).
WaitSubject tableWait(std::string_view table);
// The database „parceldb” as a whole, or one of its tables that cannot be told.
WaitSubject databaseWait();
// The server's account and privilege tables, which the account statements write.
WaitSubject accountTablesWait();
// Another run on the same server, which holds the run's turn.
WaitSubject otherRunWait();
// Nothing another session can hold: only a server that does not answer keeps it waiting.
WaitSubject serverWait();
// Opening a connection again before a run, then its first answer.
WaitSubject reconnectionWait();

// What the user is told another program holds when a statement waited for
// `subject` in vain (as explainedLockWait takes it); nothing when no other
// program can hold it.
std::optional<std::string> heldText(const WaitSubject& subject);

// Told what the statements a run sends next may wait for. Every statement of
// a run is sent while one subject is declared.
class WaitListener {
public:
    virtual ~WaitListener() = default;
    // From now on the statements sent wait for `subject`; nothing: the
    // statements sent from now on were declared by nobody.
    virtual void statementsWaitFor(const WaitSubject* subject) = 0;
};

// Declares `subject` for the statements sent while it lives.
class WaitScope {
public:
    WaitScope(WaitListener& listener, WaitSubject subject) : listener_(listener), subject_(std::move(subject)) {
        listener_.statementsWaitFor(&subject_);
    }
    ~WaitScope() { listener_.statementsWaitFor(nullptr); }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    WaitListener& listener_;
    WaitSubject subject_;
};

}  // namespace parceldb
