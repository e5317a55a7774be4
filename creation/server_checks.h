#pragma once

#include <string_view>

#include "connection/statement.h"

namespace parceldb {

// The reads a run makes before its first change, to learn whether the server
// can take the run as it stands. Each returns 1 when it can.
extern const Statement kWritableServerCheck;    // not read-only
extern const Statement kReplicatedRowsCheck;    // not a Galera node (1), or one that replicates MyISAM rows (2)

// Throws DatabaseError, with one of the texts below, when the server is
// read-only or is a Galera node that would keep the tables' rows to itself.
// Changes nothing, on the server or in its settings. Returns true on a Galera node.
bool refuseUnsuitableServer(StatementExecutor& executor);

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

}  // namespace parceldb
