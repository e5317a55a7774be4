#pragma once

#include <string_view>

#include "connection/statement.h"

namespace parceldb {

// The reads a run makes before its first change, to learn whether the server
// can take the run as it stands. Each returns 1 when it can.
extern const Statement kWritableServerCheck;    // not read-only
extern const Statement kReplicatedRowsCheck;    // not a Galera node (1), or one that replicates MyISAM rows (2)

// Throws DatabaseError, with one of the texts below, when the server is
// read-only or is a Galera node that would keep the tables' rows to itself,
// or one outside the primary component or not synced (kNotStarted).
// Changes nothing, on the server or in its settings. Returns true on a Galera node.
bool refuseUnsuitableServer(StatementExecutor& executor);

// Which tables reference the eleven by foreign key; read with the checks
// above. Its rows: the referencing table's database, its name, the key's name
// and the table of the eleven it references. Only InnoDB tables take part in
// foreign keys, so the whole server is looked through only when one of the
// eleven is an InnoDB table; otherwise the answer is empty at once.
Statement foreignKeyCheck();

// Throws DatabaseError, with a text that names each referencing table and the
// table it references, when a table other than the eleven references one of
// them: dropping that one would break a table the run does not own. Returns
// whether the eleven reference one another. Changes nothing.
bool elevenReferenceOneAnother(StatementExecutor& executor);

// While the run drops the eleven in its fixed order, a reference among them
// must not stop a drop: the run's own session turns its foreign key checks
// off for the drops and back on after them (and on the way out of a failed
// run, quietly: the run's first failure is the one reported).
class ForeignKeyChecksOffForDrops {
public:
    explicit ForeignKeyChecksOffForDrops(StatementExecutor& executor) : executor_(executor) {}
    ~ForeignKeyChecksOffForDrops();
    ForeignKeyChecksOffForDrops(const ForeignKeyChecksOffForDrops&) = delete;
    ForeignKeyChecksOffForDrops& operator=(const ForeignKeyChecksOffForDrops&) = delete;

    void turnOff();
    void turnBackOn();

private:
    StatementExecutor& executor_;
    bool off_ = false;
};

inline constexpr std::string_view kReadOnlyServer =
    "A kiszolgáló csak olvasható (read_only), ezért a létrehozás el sem kezdődött. Ez többnyire egy replika, "
    "amely az elsődleges kiszolgálótól kapja a változásokat; ha itt írnánk, a replika eltérne tőle. "
    "A létrehozást az elsődleges kiszolgálón (primary) futtassa.";
// What the line naming the server adds on a Galera node, where the run takes
// no table locks (Galera does not support them).
inline constexpr std::string_view kGaleraWritesNotKept =
    " A kiszolgáló egy Galera-fürt tagja: amit a létrehozás alatt bármelyik csomóponton át a táblákba írnak, az "
    "nem kerül a biztonsági mentésbe, és elvész, ezért előbb állítsa le az adatbázist használó alkalmazást.";
inline constexpr std::string_view kGaleraWithoutMyIsam =
    "A kiszolgáló egy Galera-fürt tagja, és a wsrep_mode beállításában nincs REPLICATE_MYISAM, ezért a "
    "létrehozás el sem kezdődött: a táblák MyISAM-táblák, amelyek sorait a fürt enélkül nem másolja át, így a "
    "sorok csak ezen a csomóponton maradnának, a többin a táblák üresek lennének. Vegye fel a REPLICATE_MYISAM "
    "értéket a wsrep_mode beállításba, majd indítsa újra a létrehozást.";
// Followed by one "„table” → „referenced”" item per reference, then kReferencesAdvice.
inline constexpr std::string_view kReferencedFromOutside =
    "A(z) „parceldb” adatbázis tábláira más tábla idegen kulccsal hivatkozik, ezért a létrehozás el sem "
    "kezdődött: a táblák törlése tönkretenné a hivatkozó táblát, amely nem a létrehozás táblái közé tartozik. "
    "Hivatkozások: ";
inline constexpr std::string_view kReferencesAdvice =
    ". Szüntesse meg ezeket a hivatkozásokat (ALTER TABLE … DROP FOREIGN KEY …), majd indítsa újra a "
    "létrehozást.";

}  // namespace parceldb
