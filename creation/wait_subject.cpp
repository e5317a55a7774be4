/*
 * Builds the subjects that say what a statement may be waiting for, each pairing a kind with its
 * longest wait in seconds, and words the ones another program can hold. Table, database and
 * account table waits share one lock bound, while the others take theirs from the run lock or the
 * connection timeouts.
 */
#include "creation/wait_subject.h"

#include "connection/connection_settings.h"
#include "creation/session.h"

namespace parceldb {
namespace {

int serverAnswerSeconds() { return static_cast<int>(readTimeoutSeconds()); }

}  // namespace

WaitSubject tableWait(std::string_view table) {
    return {WaitSubject::Kind::Table, std::string(table), tableLockWaitSeconds()};
}

WaitSubject databaseWait() { return {WaitSubject::Kind::Database, "parceldb", tableLockWaitSeconds()}; }

// The name stays empty because heldText names these tables itself.
WaitSubject accountTablesWait() { return {WaitSubject::Kind::AccountTables, {}, tableLockWaitSeconds()}; }

WaitSubject otherRunWait() { return {WaitSubject::Kind::OtherRun, {}, runLockWaitSeconds()}; }

WaitSubject serverWait() { return {WaitSubject::Kind::Server, {}, serverAnswerSeconds()}; }

WaitSubject reconnectionWait() {
    // Both phases can use up their full time one after the other, so the bounds are added: 10
    // seconds to connect and 60 to answer would give 70.
    return {WaitSubject::Kind::Server, {}, static_cast<int>(kConnectionSettings.connectTimeout) + serverAnswerSeconds()};
}

std::optional<std::string> heldText(const WaitSubject& subject) {
    switch (subject.kind) {
    case WaitSubject::Kind::Table:
        return "A(z) „" + subject.name + "” táblát";
    case WaitSubject::Kind::Database:
        return "A(z) „" + subject.name + "” adatbázist";
    case WaitSubject::Kind::AccountTables:
        return "A kiszolgáló fiók- és jogosultságtábláit (mysql.global_priv, mysql.db)";
    // These kinds give no text, so a caller must check the result or rule them out before
    // dereferencing it.
    case WaitSubject::Kind::OtherRun:
    case WaitSubject::Kind::Server:
        break;
    }
    return std::nullopt;
}

}  // namespace parceldb
