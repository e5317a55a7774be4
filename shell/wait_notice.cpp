#include "shell/wait_notice.h"

#include "connection/connection_settings.h"
#include "creation/creation_sequence.h"
#include "creation/session.h"

namespace parceldb {
namespace {

constexpr int kServerAnswerSeconds = static_cast<int>(kConnectionSettings.readTimeout);

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

WaitSubject waitSubjectOf(Statement statement) {
    using Kind = WaitSubject::Kind;
    if (statement.data() == kWaitForRunLock.data()) return {Kind::OtherRun, {}, kRunLockWaitSeconds};
    // The grant depends on the account and waits on the server's account
    // tables, not on the database: it is left to the server's bound.
    static const std::vector<SequenceStep> sequence = creationSequence(Statement{});
    for (const SequenceStep& step : sequence) {
        if (step.changesGrants || step.statement.data() != statement.data()) continue;
        if (!step.table.empty()) return {Kind::Table, std::string(step.table), kTableLockWaitSeconds};
        return {Kind::Database, "parceldb", kTableLockWaitSeconds};
    }
    return {Kind::Server, {}, kServerAnswerSeconds};
}

WaitSubject reconnectionWait() {
    return {WaitSubject::Kind::Server, {}, static_cast<int>(kConnectionSettings.connectTimeout) + kServerAnswerSeconds};
}

QString waitNoticeText(const WaitSubject& subject, int waitedSeconds) {
    using Kind = WaitSubject::Kind;
    const bool boundPassed = waitedSeconds > subject.boundSeconds;
    const Kind kind = boundPassed && subject.kind != Kind::Server ? Kind::Server : subject.kind;
    const int bound = kind == subject.kind ? subject.boundSeconds : kServerAnswerSeconds;
    QString what;
    switch (kind) {
    case Kind::Table:
        what = QStringLiteral("A(z) „%1” táblát valószínűleg egy másik program zárolja. ").arg(fromUtf8(subject.name));
        break;
    case Kind::Database:
        what = QStringLiteral("A(z) „%1” adatbázist valószínűleg egy másik program zárolja. ")
                   .arg(fromUtf8(subject.name));
        break;
    case Kind::OtherRun:
        // The run's own notice, with the count.
        return QStringLiteral("%1 (eddig %2 mp)").arg(fromUtf8(kWaitingForOtherRun)).arg(waitedSeconds);
    case Kind::Server:
        what = QStringLiteral("A kiszolgáló nem válaszol. ");
        break;
    }
    return what + QStringLiteral("Várakozás, legfeljebb %1 másodpercig… (eddig %2 mp)").arg(bound).arg(waitedSeconds);
}

}  // namespace parceldb
