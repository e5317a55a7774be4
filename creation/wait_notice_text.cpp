/*
 * Words the progress lines shown while a run waits or works. waitNoticeLine picks its sentence by
 * the subject's kind and borrows the held object's name from heldText; workProgressText formats a
 * row count.
 */
#include "creation/wait_notice_text.h"

#include "creation/session.h"

namespace parceldb {

std::string waitNoticeLine(const WaitSubject& subject, int waitedSeconds) {
    using Kind = WaitSubject::Kind;
    const bool boundPassed = waitedSeconds > subject.boundSeconds;
    // With a table bound of 30, second 30 still blames a lock, while second 31 switches to the
    // server's sentence and serverWait's bound. A Server subject keeps its own bound, which is
    // longer for a reconnection.
    const Kind kind = boundPassed && subject.kind != Kind::Server ? Kind::Server : subject.kind;
    const int bound = kind == subject.kind ? subject.boundSeconds : serverWait().boundSeconds;
    std::string what;
    switch (kind) {
    case Kind::Table:
    case Kind::Database:
    case Kind::AccountTables:
        // The dereference relies on heldText returning a text for each of these three kinds.
        what = *heldText(subject) + " valószínűleg egy másik program zárolja. ";
        break;
    case Kind::OtherRun:
        // The run's own notice, with the count.
        return std::string(kWaitingForOtherRun) + " (eddig " + std::to_string(waitedSeconds) + " mp)";
    case Kind::Server:
        what = "A kiszolgáló nem válaszol. ";
        break;
    }
    return what + "Várakozás, legfeljebb " + std::to_string(bound) + " másodpercig… (eddig " +
           std::to_string(waitedSeconds) + " mp)";
}

std::string workProgressText(std::string_view what, std::uint64_t done, std::uint64_t total) {
    std::string text = std::string(what) + ": " + std::to_string(done);
    if (total == 0) return text + " sor";
    // Rounds down, so 199 of 200 shows 99%. A count that has passed the total stays at 100%, and
    // the zero total, which would divide by zero, has already returned.
    const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
    return text + " / " + std::to_string(total) + " sor (" + std::to_string(percent) + "%)";
}

}  // namespace parceldb
