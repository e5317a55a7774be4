#pragma once

#include <string_view>

#include "connection/statement.h"

namespace parceldb {

// The reads a run makes before its first change, to learn whether the server
// can take the run as it stands. Each returns 1 when it can.
extern const Statement kWritableServerCheck;    // not read-only
extern const Statement kReplicatedRowsCheck;    // not a Galera node, or one that replicates MyISAM rows

// Throws DatabaseError, with one of the texts below, when the server is
// read-only or is a Galera node that would keep the tables' rows to itself.
// Changes nothing, on the server or in its settings.
void refuseUnsuitableServer(StatementExecutor& executor);

inline constexpr std::string_view kReadOnlyServer =
    "A kiszolgáló csak olvasható (read_only), ezért a létrehozás el sem kezdődött. Ez többnyire egy replika, "
    "amely az elsődleges kiszolgálótól kapja a változásokat; ha itt írnánk, a replika eltérne tőle. "
    "A létrehozást az elsődleges kiszolgálón (primary) futtassa.";
inline constexpr std::string_view kGaleraWithoutMyIsam =
    "A kiszolgáló egy Galera-fürt tagja, és a wsrep_mode beállításában nincs REPLICATE_MYISAM, ezért a "
    "létrehozás el sem kezdődött: a táblák MyISAM-táblák, amelyek sorait a fürt enélkül nem másolja át, így a "
    "sorok csak ezen a csomóponton maradnának, a többin a táblák üresek lennének. Vegye fel a REPLICATE_MYISAM "
    "értéket a wsrep_mode beállításba, majd indítsa újra a létrehozást.";

}  // namespace parceldb
