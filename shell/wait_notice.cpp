#include "shell/wait_notice.h"

#include "creation/session.h"

namespace parceldb {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString waitNoticeText(const WaitSubject& subject, int waitedSeconds) {
    using Kind = WaitSubject::Kind;
    const bool boundPassed = waitedSeconds > subject.boundSeconds;
    const Kind kind = boundPassed && subject.kind != Kind::Server ? Kind::Server : subject.kind;
    const int bound = kind == subject.kind ? subject.boundSeconds : serverWait().boundSeconds;
    QString what;
    switch (kind) {
    case Kind::Table:
    case Kind::Database:
    case Kind::AccountTables:
        what = fromUtf8(*heldText(subject)) + QStringLiteral(" valószínűleg egy másik program zárolja. ");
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
